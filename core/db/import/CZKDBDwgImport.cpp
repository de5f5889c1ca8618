/*
 * Works in two phases. ImportElements first turns each drawing element into triangles and merges
 * them into a table entry chosen by handle and layer; writeComps then walks that table and fills
 * b3dm files one after another, with flush closing a file once it is heavy enough. A FileState
 * carries the open file between these methods, together with the layer names and the box that
 * later go into the project. A file that cannot be saved does not stop the run: the first reason
 * is kept in m_saveError and reported at the very end.
 */
#include "core/db/import/CZKDBDwgImport.h"

#include <cpprest/json.h>

#include <memory>

#include "core/db/base/IZKDBUpdateMgr.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/import/SavedFiles.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLBorderInfo;

// A b3dm file is closed once its summed weight exceeds this.
constexpr int kFileWeightLimit = 0x20000;

// A missing attribute table and a missing key both give an empty string. Elements without a handle
// on layer A therefore share the key ("", A) and end up in one component.
std::wstring attribute(CDwgElement* element, const wchar_t* key)
{
    const CDwgAttr* attrs = element->GetAttr();
    const wchar_t* value = attrs ? attrs->Get(key) : nullptr;
    return value ? std::wstring(value) : std::wstring();
}

void mergeInto(MatMap& target, const MatMap& source)
{
    // Indexing creates an empty batch for a material the target does not have yet, so new and
    // known materials take the same path.
    for (const auto& [mat, batch] : source) target[mat].Merge(batch);
}

// The box of every triangle position and step-line point of the map.
CZKIMBoundingBox boxOf(const MatMap& map)
{
    CZKIMBoundingBox box;
    for (const auto& [mat, batch] : map) {
        for (const auto& [layout, set] : batch.trangleMap)
            for (const CZKIMPosition& p : set.positions) box.AddPosition(p);
        for (const CZKIMPosition& p : batch.stepLine.points) box.AddPosition(p);
    }
    return box;
}

}  // namespace

// Holds the file being filled and what outlives it. scene and mod are set together and reset
// together, and a null scene means that no file is open. runGuid, fileIndex, totalBox and layers
// survive a flush, so the files of one run are named with the same GUID and the endings _0, _1 and
// so on.
struct CZKDBDwgImport::FileState
{
    std::wstring runGuid = CZKTLStrTool::GetNewWGuid();
    int fileIndex = 0;
    std::unique_ptr<ZKSmartTool::CZKTLGltfSence> scene;
    std::unique_ptr<CZKDBModMesh> mod;
    std::wstring file;
    MatMap fileMatMap;
    std::int32_t weight = 0;
    SZKTLBorderInfo border;
    CZKIMBoundingBox totalBox;
    std::set<std::wstring> layers;
};

CZKDBDwgImport::CZKDBDwgImport(CZKDBProj* project, const SZKDBImptZkgOpt& options)
    : m_project(project), m_options(options)
{
    std::wstring root = CZKTLStrTool::WithForwardSlashes(project->GetResMgr()->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    // Only the path is built here; writeComps creates the folder when it opens a file, so a
    // drawing without geometry leaves none.
    m_outputFolder = root + L"/" + project->GetFolderName() + L"/primitivegltf/";
    m_textureCache.dir = m_outputFolder;
}

CZKDBDwgImport::~CZKDBDwgImport() = default;

bool CZKDBDwgImport::fail(const std::wstring& reason)
{
    m_project->GetOwner()->SetLastError(reason);
    return false;
}

bool CZKDBDwgImport::Import(const std::wstring& path)
{
    SElementArray elements;
    if (!BimDataFromDwg(path, elements))
        return fail(L"cannot read the drawing " + path + L": " +
                    CZKTLStrTool::CvtUtf8ToWStr(DwgWorks::GetLastErrorText()));
    // The result is kept in a variable so that the elements are deleted after success and failure
    // alike; ImportElements does not free them.
    const bool imported = ImportElements(elements);
    CDWGDeleter::Delete(elements);
    return imported;
}

void CZKDBDwgImport::loadFonts()
{
    std::wstring root = CZKTLStrTool::WithForwardSlashes(m_project->GetResMgr()->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    const std::wstring fonts = root + L"/editor/font/";
    m_textDeal.InitShx(fonts + L"simplex.shx", fonts + L"gbcbig.shx");
    m_textDeal.InitFreeType(fonts + L"simsun.ttc");
}

bool CZKDBDwgImport::ImportElements(const SElementArray& elements)
{
    loadFonts();
    CompTable comps;
    for (std::int32_t i = 0; i < elements.count; ++i) {
        CDwgElement* element = elements.data[i];
        if (!element)
            continue;
        const CompKey key{attribute(element, L"PSEUDO_COM_GeoHandle"), attribute(element, L"PSEUDO_COM_GeoLayer")};
        auto found = comps.find(key);
        if (found == comps.end()) {
            // GUID and floor name are set only when the entry is created, since later elements
            // with this key carry the same two values.
            found = comps.emplace(key, DwgComp()).first;
            found->second.record.bimGuid.SetText(key.handle);
            found->second.record.floorName = key.layer;
        }
        DwgComp& comp = found->second;
        ConvertElement(element, comp);
        // Each element gets a map of its own because its spatial filter may cut only its own
        // triangles, not those merged into the component earlier. The record's geometries are
        // cleared before the next element, which would otherwise triangulate them again.
        MatMap elementMap;
        TriangulateComp(comp, elementMap);
        comp.record.geos.clear();
        ClipBySpatialFilter(element, elementMap);
        mergeInto(comp.matMap, elementMap);
    }

    FileState file;
    writeComps(comps, file);
    // writeComps closes a file only when it passes the limit, so the last one is normally still
    // open here.
    if (file.weight != 0)
        flush(file);

    // flush fills totalBox, so this has to come after the last flush.
    m_project->SetBimResBox(file.totalBox);
    ZKSmartTool::CZKTLJson config;
    config[L"projectId"] = m_project->GetGuid().GetText();
    config[L"name"] = m_project->GetName();
    // Set to an array first, so that a drawing without layers still gets an empty list. Layers A
    // and B give two children, each an object with only a name.
    config[L"children"] = web::json::value::array();
    for (const std::wstring& layer : file.layers) config[L"children"].AryPushBack()[L"name"] = layer;
    m_project->SetFloorConfig(config.Serialize());
    m_project->SetParam(L"serialId", L"1");

    RecordSavedFiles(*m_project->GetResMgr(), m_savedFiles);
    if (IZKDBUpdateMgr* update = m_project->GetProjMgr()->GetUpdateMgr())
        for (CZKDBMod* mod : m_createdMods) update->RebuildAss(mod);
    // Checked last, so that the files that could be written are recorded and their scene objects
    // rebuilt even when another file failed.
    if (!m_saveError.empty())
        return fail(m_saveError);
    return true;
}

void CZKDBDwgImport::writeComps(CompTable& comps, FileState& file)
{
    const std::wstring root = m_project->GetResMgr()->GetRootDir();
    for (auto& [key, comp] : comps) {
        if (comp.matMap.empty())
            continue;
        // Measured before FormMatMapEdge works on the map, so nothing that call changes enters the
        // box.
        const CZKIMBoundingBox box = boxOf(comp.matMap);
        CZKTLGeoTool::FormMatMapEdge(comp.matMap, false);
        // A file is opened only when a component with geometry needs one, which keeps a flush
        // after the last component from leaving an empty file.
        if (!file.scene) {
            CZKTLFileTool::CreateAbsentDir(m_outputFolder);
            std::wstring name;
            CZKTLStrTool::FormatStr(name, L"%s_%d", file.runGuid.c_str(), file.fileIndex++);
            file.file = m_outputFolder + name + L".b3dm";
            file.scene = std::make_unique<ZKSmartTool::CZKTLGltfSence>();
            file.scene->SaveInit(file.runGuid, file.file, m_outputFolder, std::wstring());
            file.mod = std::make_unique<CZKDBModMesh>();
            file.mod->SetPath(RelativeToRoot(root, file.file));
            file.mod->SetValue(L"Param_ImportSrcType", L"dwg");
        }
        SZKTLBorderInfo compBorder;
        CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), compBorder);
        CZKTLGeoTool::AddBorderInfo(file.border, compBorder);
        file.layers.insert(comp.record.floorName);

        const ZKSmartZkg::SZKLGZkgComp& record = comp.record;
        std::wstring properties;
        // An empty name still leaves its separator, so each field keeps its position: floor A with
        // the other four names empty gives A followed by five separators.
        CZKTLStrTool::FormatStr(properties, L"%s\u260E%s\u260E%s\u260E%s\u260E%s\u260E", record.floorName.c_str(),
                                record.specialty.name.c_str(), record.mainType.name.c_str(),
                                record.subType.name.c_str(), record.name.c_str());
        std::wstring boxText;
        // The numbers are x, y, z of the low corner and then of the high corner, with three
        // decimals: 1.23456 becomes 1.235.
        CZKTLStrTool::FormatStr(boxText, L"%s\u260E[%.3f,%.3f,%.3f,%.3f,%.3f,%.3f]\u260E",
                                record.bimGuid.GetText().c_str(), box.LowPt().GetX(), box.LowPt().GetY(),
                                box.LowPt().GetZ(), box.HighPt().GetX(), box.HighPt().GetY(), box.HighPt().GetZ());
        // Must come before the merge below, after which this component's triangles share batches
        // with others of the same material. The counter is not reset by flush, so batch numbers
        // run on from file to file.
        file.scene->DealBatchForMatMap(std::wstring(), CZKTLStrTool::GetNewWGuid(), m_batchCounter++, properties,
                                       boxText, comp.matMap);
        mergeInto(file.fileMatMap, comp.matMap);
        // Added as unsigned because signed overflow is undefined in C++, while unsigned addition
        // wraps.
        file.weight = static_cast<std::int32_t>(static_cast<std::uint32_t>(file.weight) +
                                                static_cast<std::uint32_t>(CZKTLGeoTool::GetMatMapWeight(comp.matMap)));
        // Tested after the component was added, so a component is never split. With the limit of
        // 131072, a file at 130000 that takes a component of 5000 closes at 135000; a file at
        // exactly 131072 stays open.
        if (file.weight > kFileWeightLimit)
            flush(file);
    }
}

void CZKDBDwgImport::flush(FileState& file)
{
    file.scene->AddNodeMesh(L"all", std::wstring(), file.fileMatMap, true);
    if (file.scene->SaveToFile()) {
        file.scene->GetAllSaveFileSet(m_savedFiles);
        file.mod->SetBorderInfo(file.border);
        CZKDBMod* mod = file.mod.release();
        m_project->GetProjMgr()->AddMod(m_project, mod);
        m_createdMods.insert(mod);
        // Done only for a saved file, so a file that failed does not count towards the project's
        // box.
        file.border.GetBox(file.totalBox);
    } else if (m_saveError.empty()) {
        // No scene object points at a file that is not there.
        m_saveError = L"cannot write " + file.file + L": " + CZKTLStrTool::CvtUtf8ToWStr(file.scene->GetLastError());
    }
    // Reset after success and failure alike: the null scene makes writeComps open the next file,
    // and a scene object whose file was not saved is deleted here.
    file.scene.reset();
    file.mod.reset();
    file.fileMatMap.clear();
    file.weight = 0;
    file.border = SZKTLBorderInfo();
}

}  // namespace ZKSmartDB
