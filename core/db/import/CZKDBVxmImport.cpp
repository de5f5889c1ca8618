/*
 * Unpacks a package into a scratch folder inside the project's folder, looks up its entries there
 * by name and takes them over in a fixed order: attribute database, native model, properties,
 * folder tree, kept model file. ImportVxmFile owns the scratch folder and the final clean-up;
 * importUnpacked does the steps in between and may leave at the first failure. OpenZkimDb sets up
 * the manager, its project object and the tables, which refer to one another, and releaseZkimDb
 * takes them down in reverse.
 */
#include "core/db/import/CZKDBVxmImport.h"

#include <cpprest/json.h>

#include <filesystem>
#include <optional>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/import/CZKDBZkgImport.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/zipworks/ZipWorks.h"
#include "platform/zkg/CZKLGBlockReader.h"

namespace ZKSmartDB {

namespace {

namespace fs = std::filesystem;

// Used for both numeric arguments of Init in sourceTypeOf, which reads nothing beyond the head.
constexpr unsigned kHeadReaderCache = 1;

// The package's entry of that name directly in the folder, whatever its case
// (packages made on Windows vary); empty when there is none.
std::wstring entryNamed(const std::wstring& folder, const std::wstring& name)
{
    // Both names are lower-cased before comparing, so "engexp.ZKG" matches "EngExp.zkg"; the path
    // returned keeps the spelling found on disk.
    std::wstring wanted = name;
    CZKTLStrTool::MakeLower(wanted);
    std::error_code error;
    // With the error_code argument, a folder that cannot be opened gives an end iterator instead
    // of an exception, so the loop is skipped and the result is empty.
    for (const auto& entry : fs::directory_iterator(fs::path(folder), error)) {
        std::wstring found = entry.path().filename().wstring();
        CZKTLStrTool::MakeLower(found);
        if (found == wanted && entry.is_regular_file())
            return entry.path().wstring();
    }
    return std::wstring();
}

// The source type a native model file names in its head; none when the file
// is no native model file.
std::optional<std::wstring> sourceTypeOf(const std::wstring& zkgPath)
{
    ZKSmartFormat::CZKFTFileInStream stream;
    if (!stream.Open(ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(zkgPath)))
        return std::nullopt;
    // Declared after the stream, so it is destroyed first and the stream pointer given to Init
    // outlives it.
    ZKSmartZkg::CZKLGBlockReader reader;
    if (!reader.Init(&stream, kHeadReaderCache, kHeadReaderCache))
        return std::nullopt;
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    reader.GetHeadInfo(head);
    // An empty name is still a value, not nullopt: GetSpecialtyCode maps it to kSpecialtyNone and
    // the import goes on.
    return head.name;
}

// Unpacks through the zip library, in its create, unpack, release order.
bool unzip(const std::wstring& archive, const std::wstring& folder, std::wstring& reason)
{
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    const bool unpacked = zip->UnZip(CZKTLStrTool::CvtWStrToAnsi(archive), CZKTLStrTool::CvtWStrToAnsi(folder));
    // The error text is fetched before the instance is released, and `reason` stays untouched on
    // success.
    if (!unpacked)
        reason = CZKTLStrTool::CvtUtf8ToWStr(ZipInterface::CZipWorks::GetLastErrorText());
    ZipInterface::CZipWorks::ReleaseInstance();
    return unpacked;
}

// The executable folder's files the attribute database manager is given.
std::wstring executablePath(const std::wstring& relative)
{
    std::wstring folder = CZKTLStrTool::GetAbsPath(CZKTLFileTool::GetModPath());
    CZKTLStrTool::AddEndExDir(folder);
    return folder + relative;
}

}  // namespace

CZKDBVxmImport::CZKDBVxmImport(CZKDBProj* project) : m_project(project) {}

CZKDBVxmImport::~CZKDBVxmImport()
{
    // Matters when OpenZkimDb was called directly; after ImportVxmFile there is nothing left to
    // release and this does nothing.
    releaseZkimDb();
}

bool CZKDBVxmImport::fail(const std::wstring& reason)
{
    m_project->GetOwner()->SetLastError(reason);
    return false;
}

// The match is exact and case-sensitive: L"Revit" gives kSpecialtyRevit, L"revit" falls through to
// kSpecialtyOther.
std::uint32_t CZKDBVxmImport::GetSpecialtyCode(const std::wstring& sourceType)
{
    if (sourceType.empty())
        return kSpecialtyNone;
    if (sourceType == L"土建")
        return kSpecialtyCivil;
    if (sourceType == L"安装")
        return kSpecialtyInstall;
    if (sourceType == L"钢筋")
        return kSpecialtyRebar;
    if (sourceType == L"Revit")
        return kSpecialtyRevit;
    return kSpecialtyOther;
}

bool CZKDBVxmImport::ImportVxmFile(const std::wstring& path, std::uint32_t mode, const SZKDBImptZkgOpt& options,
                                   IZKDBImptZkgCall* callback)
{
    std::wstring root = CZKTLStrTool::WithForwardSlashes(m_project->GetResMgr()->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    const std::wstring scratch = root + L"/" + m_project->GetFolderName() + L"/vxmimport";
    // A folder left by an earlier import must not lend its files to this package.
    CZKTLFileTool::DeleteDirIfExsit(scratch);
    CZKTLFileTool::CreateAbsentDir(scratch + L"/");

    // Names the root node of the folder tree, whichever of the two sources in importUnpacked the
    // tree comes from.
    m_name = CZKTLFileTool::GetPureName(path);
    std::wstring reason;
    bool imported = false;
    // The result of fail is dropped because `imported` is already false; there is no early return
    // since the clean-up below must run here too.
    if (!unzip(path, scratch, reason))
        fail(L"cannot unpack the package " + path + L": " + reason);
    else
        imported = importUnpacked(scratch, mode, options, callback);
    // Has to come before the folder is deleted: importUnpacked can return with the database still
    // bound, and that file lies in the scratch folder.
    releaseZkimDb();
    CZKTLFileTool::DeleteDir(scratch);
    return imported;
}

bool CZKDBVxmImport::importUnpacked(const std::wstring& scratch, std::uint32_t mode, const SZKDBImptZkgOpt& options,
                                    IZKDBImptZkgCall* callback)
{
    std::wstring zkg = entryNamed(scratch, L"EngExp.zkg");
    const std::wstring hsf = entryNamed(scratch, L"EngExp.hsf");
    // An existing EngExp.zkg wins over the HSF file. The converted model is written to the scratch
    // folder and so disappears with it.
    if (zkg.empty() && !hsf.empty()) {
        zkg = scratch + L"/EngExp.zkg";
        if (!CZKTLGeoTool::CvtHsfToZkg(hsf, zkg))
            return fail(L"cannot convert the package's EngExp.hsf");
    }
    if (zkg.empty())
        return fail(L"the package holds no EngExp.zkg");
    const std::optional<std::wstring> sourceType = sourceTypeOf(zkg);
    if (!sourceType)
        return fail(L"the package's EngExp.zkg is no native model file");
    const std::wstring database = entryNamed(scratch, L"Project.zkim");
    if (database.empty())
        return fail(L"the package holds no Project.zkim");
    // The attribute database is read before the model enters the project, so
    // that a package whose database is damaged is refused whole.
    if (!OpenZkimDb(GetSpecialtyCode(*sourceType), database))
        return false;

    CZKDBZkgImport import(m_project);
    if (!import.ImportZkgFile(zkg, static_cast<EZkgImportMode>(mode), options, callback))
        return false;

    // The key is made of floor, BIM GUID and Param_AttrName, which the walker's createComp fills
    // from the record's floorName, bimGuid and name. A component without a match keeps the
    // properties the walk gave it.
    for (IZKDBComp* comp : import.GetComps()) {
        const CZKDBPrivateAttr* record = m_attrTables->FindPrivateAttr(
            comp->GetFloor(), comp->GetBimGuid().GetText(), comp->GetParam(L"Param_AttrName"));
        if (record)
            static_cast<CZKDBComp*>(comp)->SetBimPropMap(record->props);
    }
    // `record` pointed into the tables, so they could not go before the loop ended. The second
    // release in ImportVxmFile then finds nothing to do.
    releaseZkimDb();

    const std::wstring tree = entryNamed(scratch, L"buwei.xml");
    if (tree.empty()) {
        ZKSmartTool::CZKTLJson dirTree = import.GetDirTree();
        dirTree[L"name"] = m_name;
        m_project->SetDirTree(dirTree);
    } else {
        ZKSmartUnigine::CZKUNXml xml;
        if (xml.Load(tree) && xml.GetNumChildren() > 0) {
            ZKSmartTool::CZKTLJson node;
            node[L"name"] = m_name;
            node[L"dir"] = L"";
            node[L"isLeaf"] = false;
            // The name of the first child itself is not used: its children become the first level
            // below a root that carries the package's name.
            BuildDirTree(std::wstring(), xml.GetChild(0), node);
            m_project->SetDirTree(node);
        }
    }
    // `zkg` lies in the scratch folder, which ImportVxmFile deletes next, so the file must be
    // handed over before returning.
    if (!m_project->GetResMgr()->AddResFile(zkg, L"/" + m_project->GetFolderName() + L"/engexp.zkg"))
        return fail(L"cannot keep the package's native model file");
    return true;
}

bool CZKDBVxmImport::OpenZkimDb(std::uint32_t specialty, const std::wstring& dbPath)
{
    // A failed open leaves the manager in place and therefore counts as open too, until
    // releaseZkimDb has run.
    if (m_zkimMgr)
        return fail(L"an attribute database is already open");
    m_zkimMgr = std::make_unique<zkim::CZKIMDBManager>(
        executablePath(L"Database/ZKIM_DB_Template.db"), executablePath(L"Configuration/ZKIMDataLoadConfig.xml"),
        executablePath(L"Configuration/ZKIMDataSaveConfig.xml"), executablePath(L"ZKIMUpgrade/"));
    std::wstring text;
    if (!m_zkimMgr->BoundZKIMRWProjectObject(ProductTypeOfSpecialty(specialty), dbPath, text, m_zkimProj, true) ||
        !m_zkimProj)
        return fail(L"cannot open the package's attribute database: " + text);
    // Needs the bound project, and runs before LoadFromBoundProject so that the tables are filled
    // from the upgraded database.
    if (!m_zkimMgr->UpgradeDatabase())
        return fail(L"cannot upgrade the package's attribute database");

    m_attrTables = std::make_unique<SZKDBAttrTables>();
    m_attrTables->zkimMgr = m_zkimMgr.get();
    m_attrTables->zkimProj = m_zkimMgr->GetBoundZKIMRWProjectObjectPtr();
    m_attrTables->specialty = specialty;
    if (!m_attrTables->zkimProj)
        return fail(L"the package's attribute database gives no project");
    const ZKSmartTool::Status loaded = m_attrTables->LoadFromBoundProject();
    if (!loaded)
        return fail(CZKTLStrTool::CvtUtf8ToWStr(loaded.reason()));
    return true;
}

void CZKDBVxmImport::releaseZkimDb()
{
    // The tables hold pointers to the manager and the project, so they go first; the project is
    // released while its manager still exists. Each step copes with an empty member, which makes
    // repeated calls harmless.
    m_attrTables.reset();
    if (m_zkimProj)
        m_zkimProj->Release();
    m_zkimProj = nullptr;
    if (m_zkimMgr)
        m_zkimMgr->ReleaseDBMemory();
    m_zkimMgr.reset();
}

void CZKDBVxmImport::BuildDirTree(const std::wstring& parentDir, const ZKSmartUnigine::CZKUNXml& element,
                                  ZKSmartTool::CZKTLJson& node)
{
    ZKSmartTool::CZKTLJson children;
    for (int i = 0; i < element.GetNumChildren(); ++i) {
        const ZKSmartUnigine::CZKUNXml child = element.GetChild(i);
        const std::wstring name = child.GetArg(L"name");
        // Every level ends with the mark U+260E: a child B of A gets the dir "A", mark, "B", mark,
        // and the parent's dir is a prefix of it.
        const std::wstring dir = parentDir + name + L"\u260E";
        ZKSmartTool::CZKTLJson entry;
        entry[L"name"] = name;
        entry[L"dir"] = dir;
        entry[L"isLeaf"] = child.GetNumChildren() == 0;
        // A leaf gets no "children" key, since only the recursive call writes one.
        if (child.GetNumChildren() > 0)
            BuildDirTree(dir, child, entry);
        if (!children.IsArray())
            children = web::json::value::array();
        // Added after the recursion, so the entry already contains its whole subtree.
        children.AryPushBack() = entry;
    }
    node[L"children"] = children;
}

}  // namespace ZKSmartDB
