/*
 * Shows the content of one 3D tile as a model. The content file is fetched into the project's
 * resource folder, checked and loaded as a glTF scene; text content then fetches the buffers and
 * images it names. The triangles are moved into the project's local coordinates and merged by
 * surface into the show info the caller passed. Tasks and helpers report by text: empty means
 * success, anything else is the reason. Address, placement and fetcher are set without a lock and
 * have to be in place before GetShowInfo, while the border and hole sets may change at any time
 * under their mutex and reach the materials through OnMat or the two refresh methods.
 */
#include "core/db/providers/CZKDBMod3DTile.h"

#include <mutex>
#include <vector>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/db/providers/detail/FetchDeadline.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/readers/TileContentCheck.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/ImageCodec.h"
#include "core/tool/util/TaskJoin.h"
#include "core/tool/util/UrlEscape.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartTool::CZKTLGltfSence;

// The state behind the class. guidMutex guards the two guid sets and nothing else.
struct SZKDBMod3DTileData
{
    std::wstring baseUrl;
    std::wstring url;
    // Combined with the content's own placement before positions are converted, so it works in the
    // content's earth-centred coordinates.
    ZKIM::GeometryPrimitiveResource::CZKIMTransf cartesianTransf;
    CZKIMPosition centerMapPt;
    // When set, positions are taken as they come out of the placement, without the conversion from
    // earth-centred to local.
    bool isFlatten3DTiles = false;
    // Made by default, so that a tile can load without a call to SetFetch.
    std::shared_ptr<detail::CProviderFetch> fetch = std::make_shared<detail::CProviderFetch>();
    // Null means that the fetch of the content file is waited for without a limit.
    std::shared_ptr<detail::CFetchDeadline> deadline;
    // The batch classes of the loaded content, in the content's order, which patch ids are looked
    // up by.
    std::vector<ZKSmartFormat::SZKFTGuid> batchGuids;
    mutable std::mutex guidMutex;
    std::set<ZKSmartFormat::SZKFTGuid> borderGuidSet;
    std::set<ZKSmartFormat::SZKFTGuid> holeGuidSet;
};

namespace {

pplx::task<std::wstring> done(const wchar_t* text)
{
    return pplx::task_from_result(std::wstring(text));
}

// The drawable of a content material: unlit photo textures for binary
// content, flat normals for text glTF.
SZKTLSurfaceIndex tileSurfaceOf(const SZKTLMat& material, bool binary)
{
    SZKTLSurfaceIndex key;
    key.mat = material;
    if (binary) {
        key.mat.type = 3;
        key.mat.pretrans = true;
    } else {
        key.mat.type = 4;
        key.mat.flatNormal = true;
    }
    return key;
}

}  // namespace

CZKDBMod3DTile::CZKDBMod3DTile() : m_tile(std::make_unique<SZKDBMod3DTileData>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete SZKDBMod3DTileData
// to delete it.
CZKDBMod3DTile::~CZKDBMod3DTile() = default;

std::wstring CZKDBMod3DTile::GetType() const
{
    return ModType::kQxsyMesh;
}

// The two are joined without a separator, and the external files are located by dropping the first
// character of url, so url has to begin with "/".
void CZKDBMod3DTile::SetUrl(const std::wstring& baseUrl, const std::wstring& url)
{
    m_tile->baseUrl = baseUrl;
    m_tile->url = url;
}

void CZKDBMod3DTile::SetCartesianTransf(const CZKIMTransf& transf)
{
    m_tile->cartesianTransf = transf;
}

void CZKDBMod3DTile::SetCenterMapPt(const CZKIMPosition& centre)
{
    m_tile->centerMapPt = centre;
}

void CZKDBMod3DTile::SetIsFlatten3DTiles(bool flatten)
{
    m_tile->isFlatten3DTiles = flatten;
}

// Replaces the default fetcher. GetShowInfo uses fetch without a check, so it must not be null;
// deadline may be.
void CZKDBMod3DTile::SetFetch(std::shared_ptr<detail::CProviderFetch> fetch,
                              std::shared_ptr<detail::CFetchDeadline> deadline)
{
    m_tile->fetch = std::move(fetch);
    m_tile->deadline = std::move(deadline);
}

// Returns a copy made under the lock, so the caller can walk it while another thread sets a new
// one.
std::set<ZKSmartFormat::SZKFTGuid> CZKDBMod3DTile::GetBorderGuidSet() const
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    return m_tile->borderGuidSet;
}

void CZKDBMod3DTile::SetBorderGuidSet(const std::set<SZKFTGuid>& guids)
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    m_tile->borderGuidSet = guids;
}

void CZKDBMod3DTile::GetHoleGuidSet(std::set<SZKFTGuid>& guids) const
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    guids = m_tile->holeGuidSet;
}

void CZKDBMod3DTile::SetHoleGuidSet(const std::set<SZKFTGuid>& guids)
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    m_tile->holeGuidSet = guids;
}

// Changes the set alone. Materials already made keep their holes until RefreshHole runs; later
// ones pick the set up in OnMat.
void CZKDBMod3DTile::AddHoleGuid(const SZKFTGuid& guid)
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    m_tile->holeGuidSet.insert(guid);
}

void CZKDBMod3DTile::RemoveHoleGuid(const SZKFTGuid& guid)
{
    std::lock_guard<std::mutex> lock(m_tile->guidMutex);
    m_tile->holeGuidSet.erase(guid);
}

// Runs as a chain: fetch, check, load, fetch the external files if the content is text, then fill.
// The continuations hold this and proj as plain pointers, so both must outlive the returned task.
pplx::task<std::wstring> CZKDBMod3DTile::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    const std::wstring path = GetPath();
    if (path.empty())
        return done(L"path empty");
    ProjInternal* proj = GetProj();
    IZKDBResMgr* res = proj ? proj->GetResMgr() : nullptr;
    if (!res)
        return done(L"local path empty");
    // The file is stored under path. The tile's URL alone is escaped; the base URL goes in as it
    // was set.
    const auto fetch = m_tile->fetch->Fetch(proj, path, m_tile->baseUrl + ZKSmartTool::EscapeRequestPath(m_tile->url));
    return (m_tile->deadline ? m_tile->deadline->Within(fetch) : fetch)
        .then([this, info, proj, res, path](const std::wstring& fetched) -> pplx::task<std::wstring> {
            if (!fetched.empty())
                return pplx::task_from_result(fetched);
            // Asked again after the fetch, because the path may not resolve to a local file even
            // when the fetch reports no error.
            const std::wstring abs = res->GetAbsPath(path);
            if (abs.empty())
                return done(L"local path empty");
            // Kept only once it reads.
            const auto broken = [&abs](const std::wstring& reason) {
                // Without the deletion a damaged file would stay in the folder and stand in the
                // way of a fresh fetch at the next attempt.
                CZKTLFileTool::DeleteIfExsit(abs);
                return pplx::task_from_result(reason);
            };
            const SZKDBReadResult<SZKDBContentHeader> header = ReadContentFile(abs);
            if (!header.Ok())
                return broken(header.FirstError());
            auto scene = std::make_shared<CZKTLGltfSence>();
            if (!scene->LoadInit(abs, res->GetRootDir()))
                return broken(L"load gltf error");
            // Shared, as are the scene and the file list, because the continuation for text
            // content runs after this function has returned.
            auto warnings = std::make_shared<std::vector<std::wstring>>(header.warnings);
            // Binary content is filled at once; no external files are fetched for it.
            if (scene->IsBinary()) {
                const std::wstring text = fill(*proj, *scene, *info, *warnings);
                SetShowWarnings(*warnings);
                return text.empty() ? done(L"") : broken(text);
            }
            auto files = std::make_shared<std::vector<SExternalFile>>();
            std::vector<pplx::task<std::wstring>> fetches = fetchExternalFiles(*proj, *scene, path, *files);
            return ZKSmartTool::JoinTasks(fetches)
                .then([this, proj, res, abs, scene, info, files, warnings](const std::vector<std::wstring>& texts) {
                    // texts and files have the same order, so the index names the file. A failed
                    // fetch is a warning at first; fill decides whether the tile can do without
                    // the file.
                    for (std::size_t i = 0; i < texts.size() && i < files->size(); ++i)
                        if (!texts[i].empty())
                            warnings->push_back(L"\"" + (*files)[i].name + L"\" could not be fetched: " + texts[i]);
                    const std::wstring text = fill(*proj, *scene, *info, *warnings);
                    SetShowWarnings(*warnings);
                    // Files that do not read are not kept, so that the next attempt fetches them again:
                    // all of them when the tile does not load, else images that do not decode.
                    for (const SExternalFile& file : *files) {
                        const std::wstring stored = res->GetAbsPath(file.stored);
                        if (stored.empty())
                            continue;
                        // A tile that failed has all its files deleted without a look at the
                        // images. If it loaded, an image goes when decoding gives no pixels, and
                        // buffers stay.
                        if (!text.empty() ||
                            (file.image && ZKSmartTool::LoadImageRgba(CZKTLStrTool::CvtWStrToUtf8(stored)).pixels.empty()))
                            CZKTLFileTool::DeleteIfExsit(stored);
                    }
                    if (!text.empty())
                        CZKTLFileTool::DeleteIfExsit(abs);
                    return text;
                });
        });
}

std::vector<pplx::task<std::wstring>> CZKDBMod3DTile::fetchExternalFiles(ProjInternal& proj,
                                                                         const CZKTLGltfSence& scene,
                                                                         const std::wstring& path,
                                                                         std::vector<SExternalFile>& files) const
{
    std::vector<pplx::task<std::wstring>> fetches;
    // The content lies at provider folder + its URL without the leading "/".
    const std::wstring file = m_tile->url.empty() ? std::wstring() : m_tile->url.substr(1);
    // The folder is what remains of path once file is cut off its end, so path must end with file;
    // otherwise there is no place to store anything and nothing is fetched.
    if (file.empty() || path.size() < file.size() || path.compare(path.size() - file.size(), file.size(), file) != 0)
        return fetches;
    // With the URL "/a/b/t.gltf" and the path "P/a/b/t.gltf", file is "a/b/t.gltf" and the folder
    // is "P/".
    const std::wstring folder = path.substr(0, path.size() - file.size());
    const std::wstring contentDir = ContentDir(file);
    std::vector<std::wstring> buffers, images;
    scene.GetRelFileAry(buffers, images, false);
    // Taken before the images are appended: from this index on, an entry is an image.
    const std::size_t bufferCount = buffers.size();
    buffers.insert(buffers.end(), images.begin(), images.end());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        std::wstring resolved;
        // A name that does not resolve to a content path gets neither a fetch nor an entry, so the
        // two lists stay in step.
        if (ResolveContentPath(buffers[i], contentDir, resolved)) {
            fetches.push_back(
                m_tile->fetch->Fetch(&proj, folder + resolved, m_tile->baseUrl + ZKSmartTool::EscapeRequestPath(L"/" + resolved)));
            files.push_back({buffers[i], folder + resolved, i >= bufferCount});
        }
    }
    return fetches;
}

// Turns the loaded scene into show items. The external data comes first, since the rest reads from
// it, and the batches are registered before the triangles, whose ids are replaced by the patch
// ids.
std::wstring CZKDBMod3DTile::fill(ProjInternal& proj, CZKTLGltfSence& scene, SZKDBShowInfo& info,
                                  std::vector<std::wstring>& warnings)
{
    if (!scene.LoadRelData())
        return L"load gltf rel error";
    const std::vector<std::int32_t> patchIds = registerBatches(scene);

    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage*> images;
    scene.PopImageMap(images);
    // The images popped from the scene belong to this loop, which deletes each one whether it
    // could be read or not.
    for (auto& [name, raw] : images) {
        auto image = std::make_unique<ZKSmartUnigine::CZKUNImage>(L"");
        if (image->LoadGeoImage(raw, true))
            AddOwnImage(name, std::move(image));
        else
            warnings.push_back(L"the image \"" + name + L"\" cannot be read; its material is shown without it");
        delete raw;
    }

    const bool binary = scene.IsBinary();
    std::vector<ZKSmartPyramid::SZKTLMatMapGether> gethers;
    scene.GetMatMapGether(gethers);
    for (const ZKSmartPyramid::SZKTLMatMapGether& gether : gethers) {
        // Instanced content is not shown.
        if (gether.transfs.size() != 1)
            continue;
        const CZKIMTransf placement = gether.transfs.front() * m_tile->cartesianTransf;
        for (const auto& [material, source] : gether.matMap) {
            // A copy, because the scene's batch is const and the steps below rewrite positions and
            // batch ids.
            SZKTLTrangleGether batch = source;
            batch.Transform(placement);
            for (auto& [flag, set] : batch.trangleMap) {
                // After the placement the positions are earth-centred. They go through longitude,
                // latitude and height to the project's local coordinates.
                if (!m_tile->isFlatten3DTiles)
                    for (CZKIMPosition& p : set.positions)
                        p = proj.CvtGeoToLocal(ZKSmartTool::GetCesiumEllipsoid()->CartesianToCartographic(p));
                // The content numbers its batches from 0, and the scene wants its own patch ids.
                // With patchIds {7, 9}, batch 1 becomes 9, while 2 and -1 become 0. Without a
                // scene manager the list is empty and all become 0.
                for (std::int32_t& id : set.batchIds)
                    id = id >= 0 && std::size_t(id) < patchIds.size() ? patchIds[id] : 0;
            }
            // Batches with an equal surface are merged into one item, so the placement has to be
            // applied before this point.
            info.FindOrAddItem(tileSurfaceOf(material, binary)).Merge(batch);
        }
    }
    return std::wstring();
}

// Returns the patch ids in the order of the batch classes, so that a batch id can index them. The
// component guids are set even without a scene manager; content without batch classes leaves them
// as they were.
std::vector<std::int32_t> CZKDBMod3DTile::registerBatches(const CZKTLGltfSence& scene)
{
    std::vector<std::int32_t> ids;
    std::vector<SZKFTGuid>& guids = m_tile->batchGuids;
    guids.clear();
    scene.GetBatchClassAry(guids);
    if (guids.empty())
        return ids;
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* sceneMgr = context ? context->GetSceneManager() : nullptr;
    if (sceneMgr)
        sceneMgr->AddPatchIds(guids, ids);
    SetCompGuidSet(std::set<SZKFTGuid>(guids.begin(), guids.end()));
    return ids;
}

// Adds the board mask and holes to a material the base class has just set up. A material the base
// reports as shared is left alone.
bool CZKDBMod3DTile::OnMat(ZKSmartUnigine::CZKUNMat& material, const SZKTLMat& description)
{
    const bool shared = CZKDBMod::OnMat(material, description);
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (shared || !scene)
        return shared;
    // Copied under the lock and used after it, so the mutex is not held during the calls into the
    // scene manager.
    std::set<SZKFTGuid> borders, holes;
    {
        std::lock_guard<std::mutex> lock(m_tile->guidMutex);
        borders = m_tile->borderGuidSet;
        holes = m_tile->holeGuidSet;
    }
    if (!borders.empty())
        scene->ApplyBoardMask(material, std::vector<SZKFTGuid>(borders.begin(), borders.end()));
    if (!holes.empty()) {
        // The material's name is the text of its guid, which is what the holes are registered
        // under.
        SZKFTGuid guid;
        guid.SetText(material.GetName());
        scene->SetMaterialHoles(guid, holes);
    }
    return shared;
}

// Brings a changed border set to the materials that exist already. Unlike OnMat it passes an empty
// list on too, since the borders may have been removed since the mask was applied.
void CZKDBMod3DTile::RefreshRelBorder()
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (!scene)
        return;
    const std::set<SZKFTGuid> borders = GetBorderGuidSet();
    const std::vector<SZKFTGuid> boards(borders.begin(), borders.end());
    for (const SZKFTGuid& guid : GetOwnMatGuidSet()) {
        const ZKSmartUnigine::CZKUNMat material = scene->FindMaterial(guid);
        if (material.IsValid())
            scene->ApplyBoardMask(material, boards);
    }
}

// The counterpart for holes, which needs the model to belong to an assembly. An empty set is
// passed on here as well, so that removing the last hole reaches the materials.
void CZKDBMod3DTile::RefreshHole()
{
    ZKSmartUnigine::IZKUNContext* context = GetAss() ? GetContext() : nullptr;
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (!scene)
        return;
    std::set<SZKFTGuid> holes;
    GetHoleGuidSet(holes);
    for (const SZKFTGuid& guid : GetOwnMatGuidSet())
        scene->SetMaterialHoles(guid, holes);
}

}  // namespace ZKSmartDB
