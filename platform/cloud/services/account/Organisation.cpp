/*
 * Reads an enterprise's departments and projects from the store and shapes them as JSON. For the
 * tree, one query gathers the departments by parent id and a recursive walk from the root nests
 * them, so a child's row may come before its parent's. For the project lists each row becomes one
 * entry, whose department comes from the project or, failing that, from its stored document.
 */
#include "platform/cloud/services/account/Organisation.h"

#include <map>
#include <vector>

#include "platform/cloud/JsonFields.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

struct Department
{
    std::string id;
    std::string name;
    std::int64_t type = 0;
    std::string parentId;
};

// Each node gets its children array at once, so a leaf shows [] and addChildren can fill the array
// in place.
web::json::value node(const std::string& id, const std::string& name, std::int64_t type, const std::string& parentId)
{
    auto entry = web::json::value::object();
    entry["value"] = web::json::value::string(id);
    entry["name"] = web::json::value::string(name);
    entry["type"] = web::json::value::number(type);
    entry["parId"] = web::json::value::string(parentId);
    entry["children"] = web::json::value::array();
    return entry;
}

// The children of parentId below the node, depth first. Every department has
// one parent, so a walk from the root meets each at most once.
void addChildren(web::json::value& parent, const std::string& parentId,
                 const std::multimap<std::string, Department>& byParent)
{
    auto& children = parent["children"];
    std::size_t count = 0;
    // A multimap keeps entries with equal keys in insertion order, so siblings stay in the id
    // order of the query.
    const auto [first, last] = byParent.equal_range(parentId);
    for (auto child = first; child != last; ++child) {
        const Department& department = child->second;
        auto entry = node(department.id, department.name, department.type, parentId);
        // The subtree must be complete before the next line, since the assignment copies entry
        // into the parent's array.
        addChildren(entry, department.id, byParent);
        children[count++] = entry;
    }
}

// The department a project's creator chose: the "deptId" of its
// "Pa_ExtendedAttr" parameter (a JSON text under the row's "properties").
std::string departmentOfRow(const std::string& rowDocument)
{
    const auto document = ParseStored(rowDocument);
    if (!document.has_field("properties"))
        return {};
    const auto attributes = TextMember(document.at("properties"), "Pa_ExtendedAttr");
    // The attribute is JSON inside a text and needs a second parse: the text {"deptId":"12"} gives
    // 12. A missing attribute or deptId gives an empty text.
    return attributes ? TextMember(ParseStored(*attributes), "deptId").value_or("") : std::string();
}

} // namespace

web::json::value OrganisationTree(Store& store, std::int64_t enterpriseId)
{
    auto enterprise = store.Prepare("SELECT COALESCE(name, '') FROM enterprises WHERE id = ?");
    enterprise.BindAll(enterpriseId);
    const std::string rootId = std::to_string(enterpriseId);
    // An unknown enterprise still yields a root node, with an empty name.
    auto root = node(rootId, enterprise.Step() ? enterprise.Text(0) : std::string(), 1, "");

    std::multimap<std::string, Department> byParent;
    auto departments = store.Prepare(
        "SELECT id, COALESCE(name, ''), COALESCE(type, 0), COALESCE(parent_id, '') FROM departments "
        "WHERE enterprise_id = ? ORDER BY id");
    departments.BindAll(enterpriseId);
    while (departments.Step()) {
        // Top-level departments hang below the enterprise.
        const std::string parent = departments.Text(3).empty() ? rootId : departments.Text(3);
        // In enterprise 7 a department without a parent is filed under "7". One whose parent id
        // names neither the enterprise nor a listed department is collected but never reached by
        // the walk, so the tree lacks it.
        byParent.emplace(parent, Department{departments.Text(0), departments.Text(1), departments.Int(2), parent});
    }
    addChildren(root, rootId, byParent);
    return root;
}

web::json::value RelatedProjects(Store& store, std::int64_t enterpriseId, const std::string& type,
                                 const char* nameKey, bool withSize)
{
    // The LEFT JOIN keeps projects that have no stored row; their document becomes {}, which has
    // no properties and so yields an empty department.
    auto statement = store.Prepare(
        "SELECT p.id, COALESCE(p.name, ''), p.rowno, COALESCE(p.size, 0), COALESCE(p.dept_id, ''), "
        "COALESCE(p.prof_type, 0), COALESCE(r.doc, '{}') FROM projects p "
        "LEFT JOIN rows r ON r.project_id = p.id AND r.kind = 'project' AND r.id = p.id "
        "WHERE p.enterprise_id = ? AND p.type = ? ORDER BY p.rowno");
    statement.BindAll(enterpriseId, type);
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        const std::string seededDepartment = statement.Text(4);
        auto entry = web::json::value::object();
        // The project's own department wins; the document is parsed only when that is empty.
        entry["deptId"] = web::json::value::string(seededDepartment.empty() ? departmentOfRow(statement.Text(6))
                                                                              : seededDepartment);
        entry["halvo3dId"] = web::json::value::string(statement.Text(0));
        entry[nameKey] = web::json::value::string(statement.Text(1));
        entry["ppid"] = web::json::value::number(statement.Int(2));
        if (withSize)
            entry["projectSize"] = web::json::value::number(statement.Int(3));
        entry["projType"] = web::json::value::number(statement.Int(5));
        list[count++] = entry;
    }
    return list;
}

} // namespace LocalCloud
