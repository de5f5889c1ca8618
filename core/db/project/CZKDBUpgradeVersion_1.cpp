// Data version 1 to 2: the BIM project a component names is bound to its
// sub-project as a project provider with the component that shows it.
#include "core/db/project/CZKDBUpgradeMgr.h"

#include <charconv>
#include <vector>

#include "core/db/project/CZKDBProj.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

// A sub-project to bind: the sub-project, the BIM project and its placement.
struct Binding
{
    std::wstring subProj;
    // May be empty. The sub-project then only has its version raised and gets no provider.
    std::wstring bimProj;
    // The identity unless the component carries a "PA_BimTransf" text.
    CZKIMTransf transf;
};

// The 16 numbers of "a,b,...", each the leading number of its part (0
// without one, whatever the locale); the identity for another count.
CZKIMTransf transfOfText(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(text, parts, L",");
    CZKIMTransf transf;
    if (parts.size() != 16)
        return transf;
    double values[16] = {};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::string part = CZKTLStrTool::CvtWStrToUtf8(parts[i]);
        // from_chars does not skip leading white space itself, so " 1.5" would otherwise read as
        // nothing.
        std::size_t start = part.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        // On failure from_chars leaves the value alone, so the 0 from the initialiser stands.
        // Trailing text is ignored: "1.5abc" gives 1.5.
        std::from_chars(part.data() + start, part.data() + part.size(), values[i]);
    }
    transf.SetCADMatrixData(values);
    return transf;
}

std::wstring newGuidText()
{
    return CZKTLStrTool::GetNewWGuid();
}

Json stringArray(std::initializer_list<std::wstring> texts)
{
    Json array;
    // Parsed from "[]" so that the result is an array even when no text is given.
    Json::Parse(L"[]", array);
    for (const std::wstring& text : texts)
        array.AryPushBack() = text;
    return array;
}

}  // namespace

// Works in two passes. The first rewrites the project's own components and collects the bindings;
// the second opens each bound sub-project and writes to that project's own store. The second pass
// starts only once the first has been stored.
bool CZKDBUpgradeVersion_1::Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir)
{
    Json projRow;
    std::shared_ptr<CZKDBProj> proj = Open(guid, rootDir, projRow);
    if (!proj)
        return false;
    CZKDBDataStore* store = proj->GetDataStore();
    std::wstring type;
    store->ReadProjType(type);
    if (type != L"CIM")
        return false;

    SZKDBChangeSet change;
    std::vector<Binding> bindings;
    std::vector<Json> rows;
    store->ReadRowAry(KIND_COMP, rows);
    for (Json& row : rows) {
        const Json ids = static_cast<const Json&>(row)[L"subProjectIds"];
        std::wstring bimProj, subProj;
        // Only a pair has a meaning here: first the BIM project, then the sub-project. A value of
        // another shape is removed from the row.
        if (ids.IsArray() && ids.GetArySize() == 2) {
            bimProj = ids[0].AsStr();
            subProj = ids[1].AsStr();
        } else {
            row.RemoveByObjKey(L"subProjectIds");
        }
        if (!subProj.empty()) {
            CZKIMTransf transf;
            if (!bimProj.empty()) {
                // The pair is split up: ["B", "S"] becomes "bimProjectIds" ["B"] and
                // "subProjectIds" ["", "S"]. The empty first entry keeps the sub-project at index
                // 1, where the test above looks for it.
                row[L"bimProjectIds"] = stringArray({bimProj});
                row[L"subProjectIds"] = stringArray({std::wstring(), subProj});
                Json properties = row.HasObjKey(L"properties") ? row[L"properties"] : Json();
                if (properties.HasObjKey(L"PA_BimTransf")) {
                    transf = transfOfText(static_cast<const Json&>(properties)[L"PA_BimTransf"].AsStr());
                    properties.RemoveByObjKey(L"PA_BimTransf");
                }
            }
            const std::wstring groupId = row[L"groupId"].AsStr();
            // Only a component without a group, or the one whose id names the group, makes a
            // binding. Of components 1, 2 and 3 with group id 1, just component 1 does, so the
            // members do not bind again.
            if (groupId.empty() || groupId == row[L"id"].AsStr())
                bindings.push_back({subProj, bimProj, transf});
        }
        change.compRows[ROW_CHANGED].push_back(row);
    }
    projRow[L"dataVersion"] = 2;
    change.projRows[ROW_CHANGED].push_back(projRow);
    if (!store->WriteChange(change))
        return false;

    for (const Binding& binding : bindings) {
        ZKSmartFormat::SZKFTGuid subGuid;
        subGuid.SetText(binding.subProj);
        Json subRow;
        std::shared_ptr<CZKDBProj> sub = Open(subGuid, rootDir, subRow);
        if (!sub)
            return false;
        // Also catches a sub-project bound twice: Open reads the row afresh, finds the 2 written
        // for the first binding and skips the second. The first binding in row order therefore
        // wins.
        if (subRow[L"dataVersion"].AsInt() >= 2)
            continue;
        SZKDBChangeSet subChange;
        subRow[L"dataVersion"] = 2;
        subChange.projRows[ROW_CHANGED].push_back(subRow);
        if (!binding.bimProj.empty()) {
            // Both ids are made up front because the two rows refer to each other: the assembly
            // lists the component, and the component lists the assembly.
            const std::wstring assId = newGuidText(), compId = newGuidText();
            Json ass;
            ass[L"projectId"] = binding.subProj;
            ass[L"properties"][L"relProjId"] = binding.bimProj;
            ass[L"type"] = L"PROJ_PROVIDER";
            ass[L"id"] = assId;
            ass[L"dataVersion"] = 2;
            ass[L"componentIds"] = stringArray({compId});
            Json matrix = ass[L"matrix"];
            // Transposed on the way out, the counterpart of the transposition upgradeAss applies
            // when it reads a "matrix".
            CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(binding.transf).Transpose(), matrix);
            ass[L"geometricError"] = 1000000000.0;
            ass[L"path"] = L"";
            ass[L"refine"] = L"REPLACE";
            Json comp;
            comp[L"id"] = compId;
            for (const wchar_t* key : {L"bimId", L"locationId", L"type", L"mainType", L"subType", L"floor",
                                       L"specialty", L"groupId"})
                comp[key] = L"";
            comp[L"innerType"] = L"Type_BimMode";
            comp[L"name"] = subRow[L"name"].AsStr();
            comp[L"projectId"] = binding.subProj;
            comp[L"dataVersion"] = 2;
            comp[L"assemblyIds"] = stringArray({assId});
            // The same BIM project id as the assembly's "relProjId"; the two must agree.
            comp[L"properties"][L"PA_BindBimProj"] = binding.bimProj;
            subChange.assRows[ROW_CREATED].push_back(ass);
            subChange.compRows[ROW_CREATED].push_back(comp);
        }
        // Each sub-project is written on its own. A failure stops the loop, and the sub-projects
        // already written keep their change.
        if (!sub->GetDataStore()->WriteChange(subChange))
            return false;
    }
    return true;
}

}  // namespace ZKSmartDB
