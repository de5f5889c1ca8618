// The clone of a local project under a new GUID: the folder copied, its store
// rows given new GUIDs, the engine scene files rewritten, and the sub-projects
// the rows name cloned the same way.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <cpprest/json.h>

#include "core/db/project/CZKDBTool.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKSmartDatabase::CZKTLDbTable;
using ZKSmartDatabase::IZKTLDbField;
using ZKSmartTool::CZKTLJson;

namespace {

constexpr const char* kProjTable = "zkdb_proj";
constexpr const char* kCompTable = "zkdb_comp";
constexpr const char* kAssTable = "zkdb_ass";

// Only a parsed GUID names a folder "proj_<text>" that is one plain name below
// the root; its text is the one project folders are named with.
bool GuidFolderText(const std::wstring& text, std::wstring& folderText)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    // Text left in the text member after SetText marks input that is no GUID. folderText is not
    // touched then, which NewSubProject relies on.
    if (!guid.text.empty())
        return false;
    folderText = guid.GetText();
    return true;
}

std::string Utf8(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

// A missing key stays missing: the text is read through a const view and written back after the
// key was found.
void ReplaceIn(CZKTLJson& doc, const wchar_t* key, const std::wstring& from, const std::wstring& to)
{
    if (!doc.HasObjKey(key))
        return;
    std::wstring text = std::as_const(doc)[key].AsStr();
    CZKTLStrTool::ReplaceStr(text, from, to);
    doc[key] = text;
}

// An array of the new ids of the listed ids; an id the map lacks becomes "".
CZKTLJson MappedIds(const CZKTLJson& ids, const std::map<std::wstring, std::wstring>& newIds)
{
    CZKTLJson mapped;
    // Made an array up front, so that an empty list is stored as an empty array.
    mapped.GetInnerJsonVal() = web::json::value::array();
    for (unsigned long long i = 0; i < ids.GetArySize(); ++i) {
        const auto found = newIds.find(ids[i].AsStr());
        // The empty text keeps the place of an unknown id: [A, B, C] with new ids for A and C
        // alone gives [A', "", C'].
        mapped.AryPushBack() = found == newIds.end() ? std::wstring() : found->second;
    }
    return mapped;
}

// The sub-project a row names gets the clone's GUID for it, or a fresh one.
std::wstring NewSubProject(const std::wstring& text, std::map<std::wstring, std::wstring>& cloned,
                           std::map<std::wstring, std::wstring>& subProjects)
{
    // The lookups use the GUID's folder text, so two spellings of one GUID meet in the same entry.
    // Text that is no GUID is kept as it stands, and cloneProject refuses it later.
    std::wstring old = text;
    GuidFolderText(text, old);
    // Projects already copied in this clone come first, which includes the one being rewritten;
    // then those that other rows of this store have named, so that rows naming the same
    // sub-project agree on one new GUID.
    const auto known = cloned.find(old);
    if (known != cloned.end())
        return known->second;
    const auto pending = subProjects.find(old);
    if (pending != subProjects.end())
        return pending->second;
    const std::wstring fresh = CZKTLStrTool::GetNewWGuid();
    subProjects.emplace(old, fresh);
    return fresh;
}

// Binary mode keeps the bytes as they are, line ends included. Reaching the end is no error here;
// bad() reports a read that broke off.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool CZKDBTool::CloneProjResource(const std::wstring& root, const SZKFTGuid& source, const SZKFTGuid& target)
{
    // One map goes down through all the recursive calls. It ends the recursion when projects name
    // each other: with A naming B and B naming A, B's rows are pointed at the copy of A.
    CloneMap cloned;
    return cloneProject(root, source.GetText(), target.GetText(), cloned);
}

// Copies the folder, then rewrites the store and the scene files inside the copy, and takes the
// sub-projects last. The first step that fails ends the clone.
bool CZKDBTool::cloneProject(const std::wstring& root, const std::wstring& sourceText, const std::wstring& targetText,
                             CloneMap& cloned)
{
    std::wstring source;
    std::wstring target;
    // Both texts are turned into folder text before the comparison, so a source and target that
    // differ only in spelling are refused as the same project.
    if (!GuidFolderText(sourceText, source) || !GuidFolderText(targetText, target) || source == target)
        return false;
    std::wstring base = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::GetAbsPath(root));
    CZKTLStrTool::RemoveEndExDir(base);
    const std::wstring from = base + L"/proj_" + source;
    const std::wstring to = base + L"/proj_" + target;
    // An existing target folder is refused, so a clone is not mixed into another project's files.
    if (!CZKTLFileTool::IsDirExist(from) || CZKTLFileTool::IsDirExist(to))
        return false;
    // Recorded before the rows are read, so that a sub-project naming this
    // project again is pointed at this copy instead of being cloned twice.
    cloned.emplace(source, target);
    if (!CZKTLFileTool::CopyDir(from, to))
        return false;
    // Filled while the rows are rewritten: the rows already hold the new GUIDs before the folders
    // of those sub-projects are copied below.
    CloneMap subProjects;
    if (!CloneProjDataFile(to + L"/projdata.db3", source, target, cloned, subProjects))
        return false;
    std::vector<std::wstring> unresFiles = {to + L"/unres/objmgr.node", to + L"/unres/objmgr_src_node_file.node"};
    CZKTLFileTool::GetFileAryByDir(to + L"/unres/materials/", L"*.*", unresFiles, true);
    for (const std::wstring& file : unresFiles)
        if (!CloneUnresFile(file, source, target))
            return false;
    for (const auto& [old, fresh] : subProjects)
        if (!cloned.count(old) && !cloneProject(root, old, fresh, cloned))
            return false;
    return true;
}

// Reads the three tables into memory, deletes the copied store and writes a new one from the
// changed rows. Whatever else the copied store held is not carried over.
bool CZKDBTool::CloneProjDataFile(const std::wstring& store, const std::wstring& oldText, const std::wstring& newText,
                                  CloneMap& cloned, CloneMap& subProjects)
{
    if (!CZKTLFileTool::IsFileExist(store))
        return false;
    const std::string path = Utf8(store);
    std::vector<CZKTLJson> projRows;
    std::vector<CZKTLJson> compRows;
    std::vector<CZKTLJson> assRows;
    // A missing table reads as no rows, which is accepted for components and assemblies; the
    // project table must give exactly one row, as its id becomes the new GUID.
    if (!GetDataInfo(path, kProjTable, projRows) || !GetDataInfo(path, kCompTable, compRows) ||
        !GetDataInfo(path, kAssTable, assRows) || projRows.size() != 1)
        return false;
    std::error_code ignored;
    // The result is judged by whether the file is gone. Inserting into a store that is still there
    // would put the new rows beside the old ones.
    std::filesystem::remove(path, ignored);
    if (CZKTLFileTool::IsFileExist(store))
        return false;

    CZKTLJson proj = projRows.front();
    proj[L"id"] = newText;
    // The key is tested first because a non-const lookup would add an empty properties member to a
    // project without one.
    if (proj.HasObjKey(L"properties"))
        proj[L"properties"].RemoveByObjKey(L"Pa_IsDemo");
    // These texts can hold the project's GUID, as in "proj_<old>/a.png", which becomes
    // "proj_<new>/a.png".
    for (const wchar_t* key : {L"path", L"propTemp", L"image"})
        ReplaceIn(proj, key, oldText, newText);

    // Both maps are complete before any row is changed, because components list assemblies and
    // assemblies list components. A repeated id keeps the first new id given to it.
    std::map<std::wstring, std::wstring> compIds;
    std::map<std::wstring, std::wstring> assIds;
    for (const CZKTLJson& row : compRows)
        compIds.emplace(row[L"id"].AsStr(), CZKTLStrTool::GetNewWGuid());
    for (const CZKTLJson& row : assRows)
        assIds.emplace(row[L"id"].AsStr(), CZKTLStrTool::GetNewWGuid());

    // Reads go through const views, which add no member to the rows.
    for (CZKTLJson& comp : compRows) {
        const CZKTLJson& read = comp;
        comp[L"id"] = compIds[read[L"id"].AsStr()];
        comp[L"projectId"] = newText;
        comp[L"assemblyIds"] = MappedIds(read[L"assemblyIds"], assIds);
        const std::wstring subProj = read[L"properties"][L"pa_subprojID"].AsStr();
        // Written only when the row names a sub-project, so other rows do not gain the member.
        if (!subProj.empty())
            comp[L"properties"][L"pa_subprojID"] = NewSubProject(subProj, cloned, subProjects);
        const CZKTLJson ids = read[L"subProjectIds"];
        // Of a two-entry list the second entry names the sub-project and the first is kept: [x, S]
        // becomes [x, S']. When pa_subprojID names S too, both places get the same S'.
        if (ids.GetArySize() == 2 && !ids[1].AsStr().empty())
            comp[L"subProjectIds"][1] = NewSubProject(ids[1].AsStr(), cloned, subProjects);
    }
    for (CZKTLJson& ass : assRows) {
        const CZKTLJson& read = ass;
        ass[L"id"] = assIds[read[L"id"].AsStr()];
        ass[L"projectId"] = newText;
        ass[L"componentIds"] = MappedIds(read[L"componentIds"], compIds);
        ReplaceIn(ass, L"path", oldText, newText);
        if (read[L"type"].AsStr() != L"CLUSTER" || !ass.HasObjKey(L"properties"))
            continue;
        CZKTLJson assProps = ass[L"properties"];
        const unsigned long long entries = std::as_const(assProps)[L"clusterInfo"].GetArySize();
        for (unsigned long long i = 0; i < entries; ++i) {
            CZKTLJson entry = assProps[L"clusterInfo"][i];
            const std::wstring guid = std::as_const(entry)[L"guid"].AsStr();
            if (guid.empty())
                continue;
            const auto found = compIds.find(guid);
            entry[L"guid"] = found == compIds.end() ? std::wstring() : found->second;
        }
        ReplaceIn(assProps, L"previewImagePath", oldText, newText);
    }
    // Each table is saved in its own transaction, and a failure stops the tables after it while
    // those already written stay.
    return SaveDataInfo(path, kProjTable, {proj}) && SaveDataInfo(path, kCompTable, compRows) &&
           SaveDataInfo(path, kAssTable, assRows);
}

// Replaces the GUID text throughout the file's bytes, without parsing the format. A missing file
// counts as done, since the caller lists fixed names that a project may not have.
bool CZKDBTool::CloneUnresFile(const std::wstring& file, const std::wstring& oldText, const std::wstring& newText)
{
    if (!CZKTLFileTool::IsFileExist(file))
        return true;
    const std::filesystem::path path(Utf8(CZKTLStrTool::WithForwardSlashes(file)));
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    CZKTLStrTool::ReplaceStr(text, Utf8(oldText), Utf8(newText));
    // Written beside it first, so that a failed write leaves the copied file as it was.
    const std::filesystem::path partial = path.string() + ".clone";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Covers a file that could not be opened as well as a failed write, since either leaves
        // the stream in a failed state. The block then closes the file before it is renamed.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error)
        std::filesystem::remove(partial, error);
    return !error;
}

bool CZKDBTool::GetDataInfo(const std::string& store, const std::string& table, std::vector<CZKTLJson>& docs)
{
    CZKTLDbTable db;
    if (!db.Connect(store, table, false))
        return false;
    if (!CZKDBDataStore().TableExists(store, table))
        return true;
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    db.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    if (!db.OpenRows())
        return false;
    while (db.NextRow()) {
        std::string info;
        db.GetStringField("Info", info);
        CZKTLJson doc;
        CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(info), doc);
        // The Ver column travels inside the document, so that one list of documents is enough for
        // SaveDataInfo to write the column back.
        doc[L"version"] = db.GetIntField("Ver");
        docs.push_back(doc);
    }
    // Read before the rows are closed: NextRow ending the loop does not tell the end of the table
    // from an error, and a partly read table would lose rows in the clone.
    const bool finished = db.LastStatus().ok();
    db.CloseRows();
    return finished;
}

bool CZKDBTool::SaveDataInfo(const std::string& store, const std::string& table, const std::vector<CZKTLJson>& docs)
{
    CZKTLDbTable db;
    if (!db.Connect(store, table, true))
        return false;
    // The table is created even for an empty list, so a clone without components still has its
    // component table.
    if (!db.Execute(CZKDBDataStore::MakeRowTableSql(table)))
        return false;
    db.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    db.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
    if (!db.BeginTransaction())
        return false;
    bool inserted = db.BeginInsert();
    for (std::size_t i = 0; inserted && i < docs.size(); ++i) {
        // The version moves from the document to its column: a document with id X and version 3 is
        // stored as Guid X, Ver 3 and an Info text without "version". The Guid column is taken
        // from the id, so new ids must be set before saving.
        CZKTLJson doc = docs[i];
        const int version = doc[L"version"].AsInt();
        doc.RemoveByObjKey(L"version");
        inserted = db.SetStringField("Guid", Utf8(doc[L"id"].AsStr())) &&
                   db.SetStringField("Info", Utf8(doc.Serialize())) && db.SetIntField("Ver", version) &&
                   db.SetIntField("Flag", 0) && db.PostInsert();
    }
    db.EndInsert();
    if (!inserted) {
        db.RollbackTransaction();
        return false;
    }
    return db.CommitTransaction();
}

}  // namespace ZKSmartDB
