// Data version 2 to 3: the parameters the project's configuration names for
// a component type move from "properties" into "cimProperties".
#include "core/db/project/CZKDBUpgradeMgr.h"

#include <map>
#include <set>
#include <vector>

#include "core/db/project/CZKDBProj.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using TypeParams = std::map<std::wstring, std::set<std::wstring>>;

// Depth first over the type nodes; a node without "sysName" is skipped with what lies below it.
void walkConfig(const Json& nodes, TypeParams& params)
{
    for (unsigned long long i = 0; i < nodes.GetArySize(); ++i) {
        const Json node = nodes[i];
        if (!node.HasObjKey(L"sysName"))
            continue;
        if (node.HasObjKey(L"paramter")) {
            std::set<std::wstring> names;
            const Json list = node[L"paramter"];
            for (unsigned long long j = 0; j < list.GetArySize(); ++j)
                names.insert(list[j][L"sysName"].AsStr());
            // emplace keeps the first entry, so when a type name occurs twice in the
            // configuration, the parameters met first count and later ones are ignored.
            params.emplace(node[L"sysName"].AsStr(), names);
        }
        // Nothing is inherited: a sub-type has only the parameters listed on its own node, not
        // those of the type above it.
        walkConfig(node[L"subType"], params);
    }
}

}  // namespace

bool CZKDBUpgradeVersion_2::Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir)
{
    Json projRow;
    std::shared_ptr<CZKDBProj> proj = Open(guid, rootDir, projRow);
    if (!proj)
        return false;
    // Stays empty without a configuration. No component then matches, and the step only raises the
    // project's version.
    TypeParams params;
    if (projRow.HasObjKey(L"config"))
        walkConfig(static_cast<const Json&>(projRow)[L"config"], params);

    SZKDBChangeSet change;
    std::vector<Json> rows;
    CZKDBDataStore* store = proj->GetDataStore();
    store->ReadRowAry(KIND_COMP, rows);
    for (Json& row : rows) {
        const auto names = params.find(row[L"type"].AsStr());
        if (names == params.end() || !row.HasObjKey(L"properties"))
            continue;
        Json properties = row[L"properties"];
        // The keys are copied out first because the loop below removes entries from the object it
        // is working through.
        std::vector<std::wstring> keys;
        properties.GetObjKeyAry(keys);
        Json moved;
        for (const std::wstring& key : keys) {
            if (!names->second.count(key))
                continue;
            // Stored as text, whatever kind of value the property held.
            moved[key] = static_cast<const Json&>(properties)[key].AsStr();
            properties.RemoveByObjKey(key);
        }
        // A row with nothing to move stays out of the change and is not rewritten.
        if (moved.IsEmpty())
            continue;
        // Replaces an existing "cimProperties" as a whole; the two are not merged.
        row[L"cimProperties"] = moved;
        change.compRows[ROW_CHANGED].push_back(row);
    }
    // Raised even when no component changed, or NeedUpgrade would go on reporting the project. It
    // travels in the same change as the moved parameters.
    projRow[L"dataVersion"] = 3;
    change.projRows[ROW_CHANGED].push_back(projRow);
    return store->WriteChange(change);
}

}  // namespace ZKSmartDB
