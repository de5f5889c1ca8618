/*
 * Places one model at several points. A JSON description names the model file and lists the
 * placements; the engine loads the model once, its surfaces are grouped and written as glTF, and
 * each placement then becomes a component with scene objects pointing at those files.
 * LoadModelFile must succeed before the placements are read, because it yields the scene objects
 * and the border that they use. The first placement takes over these objects and later ones create
 * new objects with the same paths, so the number of files does not grow with the number of
 * placements.
 */
#include "core/db/import/CZKDBModelDescImport.h"

#include <algorithm>
#include <filesystem>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/import/SavedFiles.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

namespace fs = std::filesystem;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLMatMapGether;

// The model file named by the description, resolved against the description's
// folder; empty when it would lie outside that folder.
std::wstring confinedModelFile(const std::wstring& descriptionFile, const std::wstring& modelFile)
{
    if (modelFile.empty())
        return std::wstring();
    const fs::path folder = fs::absolute(fs::path(descriptionFile)).parent_path().lexically_normal();
    const fs::path model = fs::path(CZKTLStrTool::WithForwardSlashes(modelFile));
    // Normalising resolves the ".." parts before the comparison. With the folder /d/m, "sub/a.fbx"
    // becomes /d/m/sub/a.fbx and is accepted, while "sub/../../a.fbx" becomes /d/a.fbx and is
    // refused. An absolute path is accepted too if it lies inside the folder.
    const fs::path resolved = (model.is_absolute() ? model : folder / model).lexically_normal();
    const fs::path inside = resolved.lexically_relative(folder);
    // The relative path is empty when the two have no common root, such as different drives,
    // starts with ".." when the file lies outside, and is "." when the folder itself was named.
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        return std::wstring();
    return resolved.wstring();
}

// Gives the entry exactly one default transform, as WriteGroups adds a mesh only for entries with
// one transform.
SZKTLMatMapGether commonEntry()
{
    SZKTLMatMapGether entry;
    entry.transfs.emplace_back();
    return entry;
}

ZKSmartFormat::SZKFTGuid commonGuid()
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(L"common");
    return guid;
}

}  // namespace

CZKDBModelDescImport::CZKDBModelDescImport(CZKDBProj* project) : m_project(project) {}

CZKDBModelDescImport::~CZKDBModelDescImport() = default;

bool CZKDBModelDescImport::fail(const std::wstring& reason)
{
    m_project->GetOwner()->SetLastError(reason);
    return false;
}

bool CZKDBModelDescImport::Import(const std::wstring& path)
{
    ZKSmartTool::CZKTLJson description;
    ZKSmartTool::CZKTLJson::FileParse(path, description);
    if (description.IsEmpty())
        return fail(L"cannot read the model description " + path);
    const std::wstring named = description[L"modelFile"];
    // Resolved and checked before the engine is asked to open anything.
    const std::wstring modelFile = confinedModelFile(path, named);
    if (modelFile.empty())
        return fail(L"the model file \"" + named + L"\" does not lie in the folder of " + path);

    // The list owns the scene objects until the first placement releases them, so a return before
    // that point deletes them.
    ModList mods;
    SZKTLBorderInfo border;
    if (!LoadModelFile(modelFile, mods, border))
        return false;

    const std::wstring compType = description[L"compType"];
    const ZKSmartTool::CZKTLJson placements = description[L"compAry"];
    IZKDBProjMgr* manager = m_project->GetProjMgr();
    const unsigned long long count = placements.GetArySize();
    std::vector<CZKDBMod*> first;
    for (unsigned long long i = 0; i < count; ++i) {
        const ZKSmartTool::CZKTLJson placement = placements[i];
        CZKIMPosition point;
        CZKTLGeoTool::CvtJsonToPt(placement[L"coordinate"], point);
        point = m_project->CvtGeoToLocal(point);
        // A placement only shifts the model: the coordinate is converted to the project's local
        // system and becomes a pure translation.
        const CZKIMTransf transf = translate_transf(CZKIMVector(point.GetX(), point.GetY(), point.GetZ()));

        IZKDBComp* comp = manager->CreateComp(m_project);
        comp->SetType(compType);
        comp->SetName(placement[L"name"]);
        comp->SetBorderInfo(border);
        if (i == 0) {
            // From here on the first placement uses these objects itself, and the raw pointers
            // stay in the list as patterns for the later ones.
            for (std::unique_ptr<CZKDBMod>& mod : mods) first.push_back(mod.release());
        }
        for (CZKDBMod* source : first) {
            CZKDBMod* mod = source;
            if (i > 0) {
                // Later placements need objects of their own because each has its own transform
                // and component. Two files and three placements give six scene objects, two taken
                // over and four created here.
                mod = new CZKDBModMesh();
                mod->SetGeometricError(source->GetGeometricError());
                mod->SetPath(source->GetPath());
            }
            mod->SetBorderInfo(border);
            mod->SetTransf(transf);
            mod->AddComp(comp);
            manager->AddMod(m_project, mod);
        }
        // Comes after the loop so that all scene objects of this placement are already attached to
        // the component.
        comp->RebuildAss();
    }
    // Without placements the scene objects in `mods` are not added and go with it.
    RecordSavedFiles(*m_project->GetResMgr(), m_savedFiles);
    return true;
}

bool CZKDBModelDescImport::LoadModelFile(const std::wstring& modelFile, ModList& mods, SZKTLBorderInfo& border)
{
    IZKDBDrawMgr* drawMgr = m_project->GetProjMgr()->GetDrawMgr();
    ZKSmartUnigine::IZKUNContext* context = drawMgr ? drawMgr->GetContext() : nullptr;
    // The engine is what reads the model here, so without one the import fails.
    if (!context)
        return fail(L"the model description import needs an engine");
    ZKSmartPyramid::SurfaceMap surfaces;
    if (!context->BuildMeshFromModel(modelFile, surfaces))
        return fail(L"the engine cannot load the model " + modelFile);

    RangeGroups groups = GroupByRange(surfaces);
    // Starts with a slash and is relative to the resource root. WriteGroups puts the root in front
    // for the file on disk and stores the name without it in the scene object. The new GUID keeps
    // repeated imports apart.
    const std::wstring base = L"/" + m_project->GetFolderName() + L"/modgltf/" + CZKTLStrTool::GetNewWGuid();
    return WriteGroups(context->GetEngineMgr()->GetDataPath(), base, groups, mods, border);
}

CZKDBModelDescImport::RangeGroups CZKDBModelDescImport::GroupByRange(const ZKSmartPyramid::SurfaceMap& surfaces)
{
    // Starts at 0, so only positive distances count. Distances of 0, 50 and 200 give one group
    // with the key 200; if none is above 0, each batch goes under its own distance. Batches
    // without geometry are skipped below but still count here.
    double largest = 0.0;
    for (const auto& [key, batch] : surfaces) largest = std::max(largest, key.maxVisibleDistance);
    RangeGroups groups;
    for (const auto& [key, batch] : surfaces) {
        // A model with nothing but such batches gives no groups at all, which WriteGroups then
        // reports as a failure.
        if (batch.trangleMap.empty() && batch.stepLine.points.empty())
            continue;
        // One reach beyond 0 puts every batch into the group of the largest one.
        const double groupKey = largest != 0.0 ? largest : key.maxVisibleDistance;
        auto& group = groups[groupKey];
        if (group.empty())
            group.emplace(commonGuid(), commonEntry());
        // Surfaces that share a material are joined into one batch, even when they came under
        // different keys.
        group.begin()->second.matMap[key.mat].Merge(batch);
    }
    return groups;
}

bool CZKDBModelDescImport::WriteGroups(const std::wstring& dataPath, const std::wstring& pathBase,
                                       RangeGroups& groups, ModList& mods, SZKTLBorderInfo& border)
{
    const std::wstring root = CZKTLStrTool::WithForwardSlashes(m_project->GetResMgr()->GetRootDir());
    std::vector<SZKTLMatMapGether> written;
    std::wstring saveError;
    int k = 0;
    for (auto& [groupKey, group] : groups) {
        if (group.empty())
            continue;
        std::wstring name;
        // The number also advances when a save fails, so the names of the written files can have
        // gaps.
        CZKTLStrTool::FormatStr(name, L"%s_%d", pathBase.c_str(), k++);
        const std::wstring bufferName = CZKTLFileTool::GetPureName(name) + L".zkbin";
        const std::wstring file = root + name + L".gltf";
        CZKTLFileTool::CreateAbsentDir(file);

        ZKSmartTool::CZKTLGltfSence scene;
        scene.SaveInit(name, file, dataPath, std::wstring());
        // The map is handed to each scene and fetched back after its mesh was added, which carries
        // texture entries from one group to the next.
        scene.SetNewTextureFileMap(m_texFileMap);
        SZKTLMatMapGether& entry = group.begin()->second;
        if (entry.transfs.size() == 1) {
            // The transform is worked into the batches before they are written, and the copy kept
            // for the border is taken afterwards, so both hold the same positions.
            for (auto& [mat, batch] : entry.matMap) batch.Transform(entry.transfs.front());
            scene.AddNodeMesh(L"common", bufferName, entry.matMap, false);
            written.push_back(entry);
        }
        scene.GetNewTextureFileMap(m_texFileMap);
        if (!scene.SaveToFile()) {
            saveError = CZKTLStrTool::CvtUtf8ToWStr(scene.GetLastError());
            // A group that cannot be saved gets no scene object, and the remaining groups are
            // still tried.
            continue;
        }
        scene.GetAllSaveFileSet(m_savedFiles);
        auto mod = std::make_unique<CZKDBModMesh>();
        // The group's key, a visible distance, serves as the geometric error of its file.
        mod->SetGeometricError(groupKey);
        mod->SetPath(name + L".gltf");
        mods.push_back(std::move(mod));
    }
    // One written file is enough to go on. Only when there is none does the import fail, with the
    // reason of the last failed save or, if no save failed, the lack of geometry.
    if (mods.empty())
        return fail(saveError.empty() ? L"the model gives no geometry to write"
                                      : L"cannot write the model's glTF files: " + saveError);
    CZKTLGeoTool::GetMatMapGetherAryBorderInfo(written, border);
    return true;
}

}  // namespace ZKSmartDB
