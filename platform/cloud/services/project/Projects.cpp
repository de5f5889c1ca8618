/*
 * Keeps the project records that the row and resource services share. A project's owner, dates and
 * size sit in the projects table, while its editable document is an optional entry in the rows
 * table; ProjectRecord merges the two on each read. AccessOf is the ownership test the services
 * run before they touch project data, and TouchProject creates a project on its first write. No
 * function here opens a transaction, so a caller that needs several of these writes to succeed
 * together must hold one.
 */
#include "platform/cloud/services/project/Projects.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Must stay in step with the keys ProjectRecord sets: a key added there but not here gets false
// from IsServerKey and so counts as ordinary document data.
const char* const serverKeys[] = {"appId", "assignProjList", "size", "createById", "createDate",
                                  "updateById", "updateDate", "uploadStatus", "version"};

// The linked projects of the parent's enterprise, and linked ids no project has yet.
web::json::value childList(Store& store, const ProjectInfo& parent)
{
    auto children = web::json::value::array();
    // The LEFT JOIN keeps a link whose project does not exist; p.id is then NULL and name and type
    // come back as "". A link to an existing project of another enterprise fails both halves of
    // the OR and is dropped, so its name is not shown to the parent's owner.
    auto statement = store.Prepare(
        "SELECT a.child_id, COALESCE(p.name, ''), COALESCE(p.type, '') FROM assign a "
        "LEFT JOIN projects p ON p.id = a.child_id WHERE a.parent_id = ? AND (p.id IS NULL OR p.enterprise_id = ?) "
        "ORDER BY a.child_id");
    statement.BindAll(parent.id, parent.enterpriseId);
    std::size_t i = 0;
    while (statement.Step()) {
        auto child = web::json::value::object();
        child["id"] = web::json::value::string(statement.Text(0));
        child["name"] = web::json::value::string(statement.Text(1));
        child["type"] = web::json::value::string(statement.Text(2));
        // Assigning one past the end grows a cpprest array, so i always equals the number of
        // children stored so far.
        children[i++] = child;
    }
    return children;
}

// Status rows are keyed by project and enterprise together, so only a status sent by the project's
// own enterprise is read; with no such row the result is "".
std::string uploadStatus(Store& store, const ProjectInfo& project)
{
    auto statement = store.Prepare("SELECT status FROM upload_status WHERE project_id = ? AND enterprise_id = ?");
    statement.BindAll(project.id, project.enterpriseId);
    return statement.Step() ? statement.Text(0) : std::string();
}

} // namespace

std::optional<ProjectInfo> FindProject(Store& store, const std::string& id)
{
    auto statement = store.Prepare(
        "SELECT enterprise_id, COALESCE(type, ''), COALESCE(name, ''), COALESCE(app_id, ''), created_by, created, "
        "updated_by, updated, COALESCE(size, 0) FROM projects WHERE id = ?");
    statement.BindAll(id);
    if (!statement.Step())
        return std::nullopt;
    ProjectInfo project;
    project.id = id;
    // The column numbers follow the order of the SELECT list above; a column inserted in the
    // middle shifts all the later ones.
    project.enterpriseId = statement.Int(0);
    project.type = statement.Text(1);
    project.name = statement.Text(2);
    project.appId = statement.Text(3);
    project.createdBy = statement.Int(4);
    project.created = statement.Int(5);
    project.updatedBy = statement.Int(6);
    project.updated = statement.Int(7);
    project.size = statement.Int(8);
    return project;
}

// Absent is kept apart from Foreign because most writers must let an unknown id through: the first
// row or resource may arrive before its project exists. Callers therefore refuse on Foreign, not
// on "anything but Own".
ProjectAccess AccessOf(Store& store, const std::string& id, const Principal& principal)
{
    const auto project = FindProject(store, id);
    if (!project)
        return ProjectAccess::Absent;
    return project->enterpriseId == principal.enterpriseId ? ProjectAccess::Own : ProjectAccess::Foreign;
}

// On an existing id only updated_by and updated change; the enterprise, creator, type, name and
// size stay. The conflict branch does not compare enterprises, so the caller has to rule out a
// Foreign project first. A new project gets the highest rowno plus one, 1 in an empty table.
void TouchProject(Store& store, const std::string& id, const Principal& principal, std::int64_t now)
{
    store
        .Prepare("INSERT INTO projects(id, enterprise_id, type, name, app_id, created_by, created, updated_by, "
                 "updated, size, rowno) VALUES(?, ?, '', '', ?, ?, ?, ?, ?, 0, "
                 "(SELECT COALESCE(MAX(rowno), 0) + 1 FROM projects)) "
                 "ON CONFLICT(id) DO UPDATE SET updated_by = excluded.updated_by, updated = excluded.updated")
        .BindAll(id, principal.enterpriseId, principal.appId, principal.userId, now, principal.userId, now)
        .Run();
    // Beats other enterprises sent before the project existed are not its.
    store.Prepare("DELETE FROM upload_status WHERE project_id = ? AND enterprise_id <> ?")
        .BindAll(id, principal.enterpriseId)
        .Run();
}

web::json::value ProjectRecord(Store& store, const ProjectInfo& project)
{
    web::json::value record = web::json::value::object();
    // Stays 0 for a project that has no row document yet, such as one TouchProject created for a
    // component row.
    std::int64_t version = 0;
    // A project's own document is filed under its id twice, as project_id and as row id.
    auto row = store.Prepare("SELECT doc, version FROM rows WHERE project_id = ? AND kind = ? AND id = ?");
    row.BindAll(project.id, std::string(projectKind), project.id);
    if (row.Step()) {
        record = ParseStored(row.Text(0));
        version = row.Int(1);
    } else {
        record["id"] = web::json::value::string(project.id);
        record["name"] = web::json::value::string(project.name);
        record["type"] = web::json::value::string(project.type);
    }
    // Set after the document is loaded, so the values from the tables win over any member of the
    // same name in it.
    record["version"] = web::json::value::number(version);
    record["appId"] = web::json::value::string(project.appId);
    record["assignProjList"] = childList(store, project);
    record["size"] = web::json::value::number(project.size);
    record["createById"] = web::json::value::string(std::to_string(project.createdBy));
    record["createDate"] = web::json::value::string(FormatDate(project.created));
    record["updateById"] = web::json::value::string(std::to_string(project.updatedBy));
    record["updateDate"] = web::json::value::string(FormatDate(project.updated));
    record["uploadStatus"] = web::json::value::string(uploadStatus(store, project));
    return record;
}

bool IsServerKey(const std::string& name)
{
    for (const char* key : serverKeys)
        if (name == key)
            return true;
    return false;
}

// Each statement takes the one id; the assign statement numbers its parameter ?1 so that a single
// bound value serves both sides of the link. Only slots with purpose 'vxm' go, so pending resource
// uploads ('res') keep theirs.
void DeleteProject(Store& store, const std::string& id)
{
    for (const char* sql : {"DELETE FROM rows WHERE project_id = ?", "DELETE FROM store_files WHERE project_id = ?",
                            "DELETE FROM extractions WHERE project_id = ?", "DELETE FROM vxm WHERE project_id = ?",
                            "DELETE FROM slots WHERE project_id = ? AND purpose = 'vxm'",
                            "DELETE FROM assign WHERE parent_id = ?1 OR child_id = ?1",
                            "DELETE FROM projects WHERE id = ?"})
        store.Prepare(sql).BindAll(id).Run();
}

// The match is exact and case-sensitive, so the empty type of a project just made by TouchProject
// counts as a model project.
bool IsModelProjectType(const std::string& type)
{
    return type != "CIM" && type != "SUBCIM" && type != "BIM";
}

} // namespace LocalCloud
