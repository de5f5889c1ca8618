/*
 * Writes the seed's departments and scene projects to the store, each as an insert that turns into
 * an update when the id exists. Departments go first because a scene project may take its
 * enterprise from a department's row. It works in the transaction of its caller, so a SeedError
 * from one entry undoes the earlier ones too.
 */
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/seed/SeedFields.h"
#include "platform/cloud/seed/SeedSections.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// The update overwrites every column besides the id. Optional fields that are left out are reset,
// not kept: the name and parent become empty and the type 1.
void seedDepartment(Store& store, const web::json::value& department)
{
    store
        .Prepare("INSERT INTO departments(id, enterprise_id, name, type, parent_id) VALUES(?, ?, ?, ?, ?) "
                 "ON CONFLICT(id) DO UPDATE SET enterprise_id = excluded.enterprise_id, name = excluded.name, "
                 "type = excluded.type, parent_id = excluded.parent_id")
        .BindAll(RequiredText(department, "id", "departments"),
                 RequiredInteger(department, "enterprise", "departments"),
                 TextMember(department, "name").value_or(""), IntegerMember(department, "type").value_or(1),
                 TextMember(department, "parent").value_or(""))
        .Run();
}

// A scene project belongs to the enterprise given, else to its department's.
std::int64_t sceneProjectEnterprise(Store& store, const web::json::value& project, const std::string& department)
{
    // A given enterprise wins without a look at the department, which then need not exist.
    if (const auto enterprise = IntegerMember(project, "enterprise"))
        return *enterprise;
    auto owner = store.Prepare("SELECT enterprise_id FROM departments WHERE id = ?");
    owner.BindAll(department);
    if (department.empty() || !owner.Step())
        throw SeedError("sceneProjects: needs \"enterprise\" (integer) or a seeded \"dept\"");
    return owner.Int(0);
}

// The coordinates x and y become 0 if missing or not numbers.
void seedSceneProject(Store& store, const web::json::value& project)
{
    const auto department = TextMember(project, "dept").value_or("");
    store
        .Prepare("INSERT INTO scene_projects(id, enterprise_id, name, dept_id, code, basemap, proj4, x, y) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                 "enterprise_id = excluded.enterprise_id, name = excluded.name, dept_id = excluded.dept_id, "
                 "code = excluded.code, basemap = excluded.basemap, proj4 = excluded.proj4, x = excluded.x, "
                 "y = excluded.y")
        .BindAll(RequiredText(project, "id", "sceneProjects"), sceneProjectEnterprise(store, project, department),
                 TextMember(project, "name").value_or(""), department, TextMember(project, "code").value_or(""),
                 TextMember(project, "basemap").value_or(""), TextMember(project, "proj4").value_or(""),
                 RealMember(project, "x"), RealMember(project, "y"))
        .Run();
}

} // namespace

void SeedOrganisation(const web::json::value& seed, Store& store)
{
    // With department "d1" of enterprise 7 in the same document, a scene project naming only "d1"
    // gets enterprise 7; in the reverse order the lookup would find no row and throw.
    ForEachEntry(seed, "departments", [&](const web::json::value& department) { seedDepartment(store, department); });
    ForEachEntry(seed, "sceneProjects", [&](const web::json::value& project) { seedSceneProject(store, project); });
}

} // namespace LocalCloud
