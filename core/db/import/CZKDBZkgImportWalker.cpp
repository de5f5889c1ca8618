/*
 * Receives a model as a series of callbacks and turns it into one of four outputs, chosen by the
 * mode. The order is OnBegin, then per component OnComp, OnGeo and OnDealGeo for its geometries
 * and OnCompEnd, and finally OnEnd. OnDealGeo gathers the geometry by material in m_matMap;
 * Components mode writes it to a glTF file when the component ends, EngineMesh mode keeps it for
 * the caller, and the other two modes make their components in OnEnd. Mode and options must be set
 * before OnBegin, which already depends on the mode.
 */
#include "core/db/import/CZKDBZkgImportWalker.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/import/DensityOctree.h"
#include "core/db/import/ImportFolderTree.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/import/SavedFiles.h"
#include "core/db/import/StaticModel.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgComp;

namespace {

bool reorientsSource(const std::wstring& type)
{
    return type == L"土建" || type == L"安装" || type == L"钢筋";
}

}  // namespace

CZKDBZkgImportWalker::CZKDBZkgImportWalker(CZKDBProj* project, const std::wstring& outDir,
                                           IZKDBImptZkgCall* callback)
    : m_project(project), m_callback(callback), m_outDir(outDir)
{
    m_textureCache.dir = outDir;
}

CZKDBZkgImportWalker::~CZKDBZkgImportWalker() = default;

void CZKDBZkgImportWalker::SetTextureStreams(const ZkgTextureMap& textures)
{
    m_textureCache.streams = textures;
}

void CZKDBZkgImportWalker::OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                                   ZKSmartZkg::CZKLGBlockReader* reader, std::uint32_t compTotal)
{
    m_reader = reader;
    m_sourceType = head.name;
    // Reorienting applies to tiles only, and there only to the three source types above; a Revit
    // model is converted as it stands.
    m_reorient = m_mode == EZkgImportMode::Tiles && reorientsSource(m_sourceType);
    if (m_callback)
        m_callback->SetTotal(static_cast<int>(compTotal));
    // Made here and not in the constructor, because the mode is set after construction.
    if (m_mode == EZkgImportMode::StaticModel) {
        m_modelGuid = CZKTLStrTool::GetNewWGuid();
        m_static = std::make_unique<SZKDBStaticModelState>();
    }
    // Only the root node is filled now; its children come in OnEnd from the keys OnComp collects.
    m_dirTree[L"name"] = head.modelName;
    m_dirTree[L"dir"] = std::wstring();
    m_dirTree[L"isLeaf"] = compTotal == 0;
}

bool CZKDBZkgImportWalker::OnFloor(const std::wstring& /*floorName*/)
{
    // Floors are not handled here: OnComp takes the level data from the components.
    return true;
}

bool CZKDBZkgImportWalker::isSkippedSubType(const SZKLGZkgComp& comp) const
{
    return comp.subType.name == L"轴网" || comp.subType.name == L"施工段";
}

bool CZKDBZkgImportWalker::OnComp(const SZKLGZkgComp& comp, std::uint32_t index, bool& stop)
{
    // Asked before the skip test, so that progress advances and a cancel is noticed on skipped
    // components too. m_stopped keeps the answer for OnEnd and WasStopped.
    if (m_callback && !m_callback->OnProgress(static_cast<int>(index))) {
        stop = true;
        m_stopped = true;
    }
    if (isSkippedSubType(comp))
        return false;
    // The first component of a floor settles its level, height and order; differing values on
    // later ones are ignored.
    if (m_options.setProjInfo && comp.floorName != L"none" && m_floorMap.count(comp.floorName) == 0)
        m_floorMap[comp.floorName] = SZKDBLevelInfo{comp.floorLevel, comp.floorHeight, comp.floorOrder};
    m_dirKeys.insert(MakeCompDirKey(comp));
    if (keepsRecords()) {
        // A std::list keeps its elements in place as it grows, so m_currentRecord and other
        // pointers to records stay valid.
        m_records.push_back(SZKDBCompRecord{comp, CZKIMBoundingBox(), nullptr});
        m_currentRecord = &m_records.back();
    } else {
        m_plainRecord.comp = comp;
        m_plainRecord.created = nullptr;
        m_currentRecord = &m_plainRecord;
    }
    // OnGeo increments before use, so the first geometry of each component has index 0.
    m_geoIndex = -1;
    return true;
}

bool CZKDBZkgImportWalker::OnGeo(const SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/)
{
    ++m_geoIndex;
    return true;
}

bool CZKDBZkgImportWalker::IsSplitSubGeo()
{
    return false;
}

void CZKDBZkgImportWalker::OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/,
                                     const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                                     ZKSmartZkg::CZKLGBlockReader* reader)
{
    ZKSmartPyramid::AttrGeoMap local;
    CZKTLGeoTool::HandleGeoExtract(attr, geo, local, CZKIMTransf());
    // Only the modes that finish a component at its end extract included geometry here. It must
    // precede the conversion below, which is handed m_includeGeoMap.
    if (!keepsRecords())
        CZKTLGeoTool::ExtractAttrGeoMapInclude(local, reader, m_includeGeoMap, CZKIMTransf());
    // An empty attribute is passed because `attr` already went into `local` above.
    CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), local, m_matMap, m_relIncludeMap, reader,
                                     m_textureCache, m_includeCache, m_includeGeoMap, m_reorient);
    if (m_mode == EZkgImportMode::StaticModel)
        countStaticGeometry();
    else if (m_mode == EZkgImportMode::Tiles)
        collectTilePieces();
}

void CZKDBZkgImportWalker::OnCompEnd(const SZKLGZkgComp& comp)
{
    switch (m_mode) {
    case EZkgImportMode::Components:
        CZKTLGeoTool::FormMatMapEdge(m_matMap, true);
        writeComponentMesh(comp);
        // Without clearing both maps, the next component's file would also contain this one's
        // geometry.
        m_matMap.clear();
        m_relIncludeMap.clear();
        break;
    case EZkgImportMode::EngineMesh:
        // Both vectors grow together, so an index refers to the same component in each.
        m_engineMatMaps.push_back(m_matMap);
        m_engineNames.push_back(comp.mainType.name + L"_" + comp.subType.name + L"_" + comp.name);
        m_matMap.clear();
        m_relIncludeMap.clear();
        break;
    case EZkgImportMode::StaticModel:
    case EZkgImportMode::Tiles:
        // Components without geometry have an empty box and must not affect the total.
        if (m_currentRecord && !m_currentRecord->box.IsEmpty())
            m_totalBox.AddBox(m_currentRecord->box);
        break;
    }
    if (m_callback && m_currentRecord)
        m_callback->OnCompEnd(*m_currentRecord);
    m_currentRecord = nullptr;
}

void CZKDBZkgImportWalker::OnEnd()
{
    // A stopped walk writes no model or tile set: their components are only made at the end.
    if (m_mode == EZkgImportMode::StaticModel && !m_stopped)
        FinishModel();
    else if (m_mode == EZkgImportMode::Tiles && !m_stopped)
        FinishTiles();
    // Runs after the writers, which add to m_savedFiles, and also for a stopped walk, whose
    // finished component files exist already.
    RecordSavedFiles(*m_project->GetResMgr(), m_savedFiles);
    if (m_options.setProjInfo)
        setProjectInfo();
    m_project->SetParam(L"serialId", L"1");
    AddDirTreeChildren(m_dirKeys, m_dirTree);
}

IZKDBComp* CZKDBZkgImportWalker::createComp(const SZKLGZkgComp& comp)
{
    IZKDBComp* created = m_project->GetProjMgr()->CreateComp(m_project);
    m_createdComps.insert(created);
    // Counts created components, not walked ones: if the first of three is left out for its
    // border, the other two get 0 and 1.
    created->SetIndex(static_cast<int>(m_compCounter++));
    created->SetBimGuid(comp.bimGuid);
    created->SetType(L"Type_ImportComp");
    created->SetName(comp.name);
    created->SetMainType(comp.mainType.name);
    created->SetSubType(comp.subType.name);
    created->SetFloor(comp.floorName);
    created->SetSpecialty(comp.specialty.name);
    created->SetSystem(comp.system.name);
    created->SetDir(GetCompDir(comp));
    // Pairs with an empty key or value are dropped. The fixed parameters follow the loop, so that
    // they are set last if a property uses the same key.
    for (const auto& [key, value] : comp.properties) {
        if (!key.empty() && !value.empty())
            created->SetParam(key, value);
    }
    created->SetParam(L"Param_AttrGuid", comp.attrGuid.GetText());
    // CZKDBVxmImport looks up the component's property record by this value, so it has to stay the
    // plain name.
    created->SetParam(L"Param_AttrName", comp.name);
    created->SetParam(L"Param_SysName", comp.system.name);
    created->SetParam(L"Param_MainCompGuid", comp.mainCompGuid.GetText());
    return created;
}

void CZKDBZkgImportWalker::writeComponentMesh(const SZKLGZkgComp& comp)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetMatMapBorderInfo(m_matMap, border);
    // Checked before createComp, so a component without a usable border leaves neither an object
    // nor a file.
    if (!IsValidBorder(border))
        return;
    IZKDBComp* created = createComp(comp);
    const std::wstring name = created->GetGuid().GetText();
    const std::wstring file = m_outDir + name + L".gltf";
    ZKSmartTool::CZKTLGltfSence scene;
    scene.SaveInit(name, file, m_outDir, std::wstring());
    scene.AddNodeMesh(name, name + L".zkbin", m_matMap, false);
    if (!scene.SaveToFile())
        return;
    auto* mod = new CZKDBModMesh();
    mod->SetBorderInfo(border);
    // Stored relative to the resource root, so the path does not depend on where that root lies.
    mod->SetPath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), file));
    mod->SetValue(L"Param_ImportSrcType", m_sourceType);
    mod->SetGeometricError(GeometricErrorByBorder(border, 10000.0));
    mod->AddComp(created);
    m_project->GetProjMgr()->AddMod(m_project, mod);
    m_createdMods.insert(mod);
    created->SetBorderInfo(border);
    scene.GetAllSaveFileSet(m_savedFiles);
}

void CZKDBZkgImportWalker::setProjectInfo()
{
    m_project->SetBimResBox(m_totalBox);
    m_project->SetLevelInfoMap(m_floorMap);
    m_project->SetParam(L"Param_ProjZhuanYeType", m_sourceType);
}

bool IsValidBorder(const ZKSmartPyramid::SZKTLBorderInfo& border)
{
    // A height of exactly 0 passes, which keeps flat components; a footprint of two points does
    // not.
    return border.border.size() >= 3 && border.height >= 0.0;
}

double GeometricErrorByBorder(const ZKSmartPyramid::SZKTLBorderInfo& border, double nearError)
{
    CZKIMBoundingBox box;
    border.GetBox(box);
    // A flat box of 300 by 400 has a diagonal of 500 and gives nearError; one of 600 by 800
    // reaches exactly 1000 and gives 10^9.
    return box.LowPt().DistToPt(box.HighPt()) < 1000.0 ? nearError : 1000000000.0;
}

}  // namespace ZKSmartDB
