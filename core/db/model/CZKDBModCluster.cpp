/*
 * Keeps the placements of the components and prepares the one model file they share. GetShowInfo
 * hands the file to a temporary mesh or level-of-detail object, chosen by extension, and passes on
 * its result text. Component edits made through the base class arrive in two hooks that add, move
 * or remove placements, while loading, saving and SetRelIncludeAry work on the list directly. The
 * preview image is kept as a path relative to the resource root, and the getters that open or
 * locate the local file fetch it first.
 */
#include "core/db/model/CZKDBModCluster.h"

#include <algorithm>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBModLod.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/model/detail/ProjResPaths.h"
#include "core/db/model/detail/ShowTasks.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKSmartPyramid::SZKTLRelInclude;

constexpr const wchar_t* kClusterInfoKey = L"clusterInfo";
constexpr const wchar_t* kPreviewKey = L"previewImagePath";

// A temporary assembly of the owner project holding the object that prepares
// the cluster's file. It is let go without the engine: it never entered the scene.
std::shared_ptr<CZKDBAss> temporaryAss(ProjInternal* proj, std::unique_ptr<CZKDBMod> mod)
{
    std::shared_ptr<CZKDBAss> ass(new CZKDBAss(proj), [](CZKDBAss* held) {
        held->SetMod(nullptr);
        delete held;
    });
    ass->SetMod(std::move(mod));
    return ass;
}

// A cluster draws no line geometry.
void dropLines(SZKDBShowInfo& info)
{
    // The erase returns the entry after the removed one, so the iterator is advanced by hand only
    // when the surface stays.
    for (auto it = info.surfaces.begin(); it != info.surfaces.end();)
        it = it->first.mat.type == ZKSmartPyramid::SZKTLMat::kStepLineType ? info.surfaces.erase(it) : std::next(it);
}

}  // namespace

struct CZKDBModCluster::Data
{
    bool selectable = true;
    std::vector<SZKTLRelInclude> placementAry;
    std::wstring previewImagePath;

    // A linear search for the first match, or end() when the guid has no placement. The iterator
    // must not be kept across a change to the list.
    std::vector<SZKTLRelInclude>::iterator find(const SZKFTGuid& guid)
    {
        return std::find_if(placementAry.begin(), placementAry.end(),
                            [&guid](const SZKTLRelInclude& placement) { return placement.guid == guid; });
    }
};

CZKDBModCluster::CZKDBModCluster() : m_cluster(std::make_unique<Data>()) {}

CZKDBModCluster::~CZKDBModCluster() = default;

std::wstring CZKDBModCluster::GetType() const
{
    return ModType::kCluster;
}

pplx::task<std::wstring> CZKDBModCluster::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    const std::wstring path = GetPath();
    if (path.empty())
        return pplx::task_from_result(std::wstring(L"path empty"));
    std::wstring ext = CZKTLFileTool::GetExtName(path);
    // Lower case lets ".GLTF" take the same branch as ".gltf".
    CZKTLStrTool::MakeLower(ext);
    const bool gltf = ext == L".gltf";
    std::unique_ptr<CZKDBMod> preparer;
    if (gltf)
        preparer = std::make_unique<CZKDBModMesh>();
    else if (ext == L".json")
        preparer = std::make_unique<CZKDBModLod>();
    else
        return pplx::task_from_result(std::wstring(L"no support format"));
    // Set before the object has an assembly, so that the path is not reported.
    preparer->SetPath(path);
    const std::shared_ptr<CZKDBAss> temporary = temporaryAss(GetProj(), std::move(preparer));
    const pplx::task<std::wstring> prepared = detail::TextOnFailure(temporary->GetMod()->GetShowInfo(info));
    // The continuation holds the temporary assembly, and with it the preparing object, until the
    // text is ready. It captures no pointer to the cluster, so it reads nothing from it later.
    // Line surfaces are dropped for glTF whatever the text says.
    return prepared.then([temporary, info, gltf](const std::wstring& text) {
        if (gltf)
            dropLines(*info);
        return text;
    });
}

bool CZKDBModCluster::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    const Json placements = properties[kClusterInfoKey];
    for (unsigned long long i = 0; i < placements.GetArySize(); ++i) {
        const Json placement = placements[i];
        CZKIMMatrix4 matrix;
        // An entry whose matrix cannot be read is skipped and the rest still load: with a bad
        // second entry out of three, the first and third are kept. Entries are appended, so the
        // list is expected to be empty beforehand.
        if (!CZKTLGeoTool::CvtJsonToMatrix(placement[L"matrix"], matrix))
            continue;
        SZKTLRelInclude include;
        include.guid.SetText(placement[L"guid"].AsStr());
        include.transf = matrix.ToTransf();
        m_cluster->placementAry.push_back(include);
    }
    m_cluster->previewImagePath = properties[kPreviewKey].AsStr();
    return true;
}

bool CZKDBModCluster::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    Json placements = properties[kClusterInfoKey];
    // Emptied first, because the loop appends: saving two placements twice would otherwise leave
    // four. The code relies on Json values being handles into properties, as nothing is assigned
    // back after the loop.
    placements = Json();
    for (const SZKTLRelInclude& include : m_cluster->placementAry) {
        Json placement = placements.AryPushBack();
        placement[L"guid"] = include.guid.GetText();
        Json matrix = placement[L"matrix"];
        CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(include.transf), matrix);
    }
    properties[kPreviewKey] = m_cluster->previewImagePath;
    return true;
}

void CZKDBModCluster::SetGuidTransf(const SZKFTGuid& guid, const CZKIMTransf& transf)
{
    // Updating in place adds no second entry for a guid and keeps the order. In a list of A and B,
    // setting B changes its transform, and setting C appends a third entry.
    const auto found = m_cluster->find(guid);
    if (found != m_cluster->placementAry.end())
        found->transf = transf;
    else
        m_cluster->placementAry.push_back({guid, transf, 0});
    NotifyModChanged();
}

bool CZKDBModCluster::GetGuidTransf(const SZKFTGuid& guid, CZKIMTransf& transf) const
{
    const auto found = m_cluster->find(guid);
    if (found == m_cluster->placementAry.end())
        return false;
    transf = found->transf;
    return true;
}

void CZKDBModCluster::RemoveGuid(const SZKFTGuid& guid)
{
    const auto found = m_cluster->find(guid);
    if (found == m_cluster->placementAry.end())
        return;
    m_cluster->placementAry.erase(found);
    NotifyModChanged();
}

void CZKDBModCluster::SetRelIncludeAry(const std::vector<SZKTLRelInclude>& placements)
{
    // Taken as given, with no check for duplicates. The base class's component guid set is not
    // touched, so the caller keeps the two in step.
    m_cluster->placementAry = placements;
}

void CZKDBModCluster::GetRelIncludeAry(std::vector<SZKTLRelInclude>& placements) const
{
    placements = m_cluster->placementAry;
}

void CZKDBModCluster::GetPlacements(std::vector<SZKTLRelInclude>& placements) const
{
    GetRelIncludeAry(placements);
}

// Adding a component again with a new transform moves its placement instead of creating another.
void CZKDBModCluster::AddCompForward(const SZKFTGuid& compGuid, const CZKIMTransf& compTransf)
{
    SetGuidTransf(compGuid, compTransf);
}

void CZKDBModCluster::RemoveCompForward(const SZKFTGuid& compGuid)
{
    // The placement goes first, so that the refresh starts from the shortened list. ClearAllComp
    // comes through here once per component, and so does the refresh.
    RemoveGuid(compGuid);
    if (CZKDBAss* ass = GetAss())
        ass->RefreshTransf();
}

void CZKDBModCluster::SetPreviewImagePath(const std::wstring& relPath)
{
    m_cluster->previewImagePath = relPath;
}

void CZKDBModCluster::SetLocalPreviewImagePath(const std::wstring& localFile)
{
    ProjInternal* proj = GetProj();
    IZKDBResMgr* resMgr = proj ? proj->GetResMgr() : nullptr;
    if (!resMgr || !CZKTLFileTool::IsFileExist(localFile))
        return;
    const std::wstring relPath =
        L"/" + proj->GetFolderName() + L"/clustergltf/" + CZKTLFileTool::GetRealFileName(localFile);
    // Checked before anything is written, so a refused path creates no folder and no file.
    if (!detail::IsInProjFolder(proj, relPath))
        return;
    const std::wstring target = resMgr->GetRootDir() + relPath;
    CZKTLFileTool::CreateAbsentDir(target);
    if (CZKTLFileTool::Copy(localFile, target))
        m_cluster->previewImagePath = relPath;
}

std::wstring CZKDBModCluster::fetchedPreviewPath() const
{
    const std::wstring& relPath = m_cluster->previewImagePath;
    ProjInternal* proj = GetProj();
    IZKDBResMgr* resMgr = proj ? proj->GetResMgr() : nullptr;
    // A non-empty result tells callers that the project and its resource manager exist, which is
    // why they use both without a test. It does not tell them that the file is there.
    if (relPath.empty() || !resMgr || !detail::IsInProjFolder(proj, relPath))
        return std::wstring();
    // On the editing thread; a cancelled fetch only means the file may be missing.
    try {
        resMgr->DownloadResAry(relPath).wait();
    } catch (const std::exception&) {
    }
    return relPath;
}

std::wstring CZKDBModCluster::GetLocalPreviewImagePath() const
{
    const std::wstring relPath = fetchedPreviewPath();
    return relPath.empty() ? std::wstring() : GetProj()->GetResMgr()->GetRootDir() + relPath;
}

bool CZKDBModCluster::GetPreviewImage(ZKSmartUnigine::CZKUNImage& image) const
{
    const std::wstring relPath = fetchedPreviewPath();
    if (relPath.empty())
        return false;
    const std::wstring local = GetProj()->GetResMgr()->GetAbsPath(relPath);
    // The load result decides, since a failed fetch was not reported.
    return !local.empty() && image.LoadFile(local, false);
}

bool CZKDBModCluster::IsSelectable() const
{
    return m_cluster->selectable;
}

void CZKDBModCluster::SetSelectable(bool selectable)
{
    // Setting the same value again does not touch the engine object. Without an assembly or an
    // engine object the flag is only stored, and IsSelectable returns it.
    if (m_cluster->selectable == selectable)
        return;
    m_cluster->selectable = selectable;
    CZKDBAss* ass = GetAss();
    if (ZKSmartUnigine::IZKUNSceneObject* object = ass ? ass->GetSceneObject(false) : nullptr)
        object->SetSelectable(selectable);
}

}  // namespace ZKSmartDB
