/*
 * Streams an I3S layer by walking its node tree for each camera and deciding which nodes are
 * shown. ReadLayer fetches and reads the layer document; OnCamera then stores the view and starts
 * SelectNode, which loads node documents through CheckNodeValid, judges the size on screen with
 * CheckGeoError and requests or deletes node objects through the update manager. A pass does not
 * wait for downloads or builds: a node that is not ready says so, and a later pass continues from
 * there. RemoveInScene drops this state and has to run before the reader is replaced, because the
 * maps are keyed by the reader's nodes.
 */
#include "core/db/providers/CZKDBModI3sProvider.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBModI3s.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/db/providers/detail/I3sFetch.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/readers/I3sLayerReader.h"
#include "core/db/providers/detail/RetryBackoff.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/TaskJoin.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMVector4.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::IZKTLI3sNode;

struct SZKDBI3sProviderData
{
    std::shared_ptr<CI3sLayerReader> reader = std::make_shared<CI3sLayerReader>();
    std::shared_ptr<detail::CProviderFetch> fetch = std::make_shared<detail::CProviderFetch>();
    SZKDBReadReport readReport;
    std::wstring baseUrl;
    bool localProj = false;
    ProjInternal* proj = nullptr;
    // At most one fetch of a node's index document at a time.
    std::map<IZKTLI3sNode*, pplx::task<std::wstring>> pending;
    // Failed fetches or reads of a node's index document in a row.
    std::map<IZKTLI3sNode*, detail::CRetryBackoff> attempts;
    // An entry has three states. No entry means the node has no object and may request one; a
    // pointer means an object was requested and may still be building; null means the children
    // have taken its place. The null keeps SelectNode from requesting the parent again on each
    // pass while its children are shown.
    std::map<IZKTLI3sNode*, CZKDBAss*> nodeAss;
    // The pass being selected: the camera in the project's frame and the view in pixels.
    ZKSmartPyramid::SZKTLCamera camera;
    double viewWidth = 0.0;
    double viewHeight = 0.0;
    // Counts the camera passes. The retry counters measure their waits in passes, not in time.
    std::uint64_t pass = 0;
};

namespace {

constexpr const wchar_t* kI3sFolderWord = L"i3s";

}  // namespace

CZKDBModI3sProvider::CZKDBModI3sProvider(ProjInternal* proj) : m_i3s(std::make_unique<SZKDBI3sProviderData>())
{
    m_i3s->proj = proj;
}

// RemoveInScene waits for running fetches, so destruction can block until they end.
CZKDBModI3sProvider::~CZKDBModI3sProvider()
{
    RemoveInScene();
}

std::wstring CZKDBModI3sProvider::GetType() const
{
    return ModType::kI3sProvider;
}

// The provider draws nothing itself; the CZKDBModI3s objects made for its nodes supply the
// geometry.
pplx::task<std::wstring> CZKDBModI3sProvider::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

// Only restores the settings. The layer is not fetched before ReadLayer runs, for example from
// OnAddInScene.
bool CZKDBModI3sProvider::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    m_i3s->baseUrl = properties[L"baseUrl"].AsStr();
    m_i3s->localProj = properties[L"localProj"].AsBool();
    return true;
}

bool CZKDBModI3sProvider::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    properties[L"baseUrl"] = m_i3s->baseUrl;
    properties[L"localProj"] = m_i3s->localProj;
    return true;
}

// Address, mode and path must be set before ReadLayer, which uses all three.
bool CZKDBModI3sProvider::SetI3sLayer(const std::wstring& path, const std::wstring& baseUrl, bool localProj)
{
    m_i3s->baseUrl = baseUrl;
    m_i3s->localProj = localProj;
    SetPath(path);
    return ReadLayer();
}

pplx::task<std::wstring> CZKDBModI3sProvider::DownloadI3sFile(const std::wstring& document) const
{
    ProjInternal* proj = m_i3s->proj;
    return detail::FetchI3sDocument(*m_i3s->fetch, proj, GetPath(), document, m_i3s->baseUrl,
                                    CutAtLastSegment(document));
}

// The fetch object is shared with the node objects, so those that already exist use the new
// accessor too.
void CZKDBModI3sProvider::SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor)
{
    m_i3s->fetch->SetAccessor(std::move(accessor));
}

SZKDBReadReport CZKDBModI3sProvider::GetReadReport() const
{
    return m_i3s->readReport;
}

// Starts over with a new reader and blocks until the layer document has arrived. On failure it
// returns false and leaves the reason in the read report; on success the provider's border is the
// layer's extent in the project's frame.
bool CZKDBModI3sProvider::ReadLayer()
{
    // Must come before the reader is replaced: the pending fetches, retry counters and node
    // objects are all keyed by nodes of the old one.
    RemoveInScene();
    SZKDBI3sProviderData& data = *m_i3s;
    IZKDBResMgr* res = data.proj ? data.proj->GetResMgr() : nullptr;
    // Node objects still preparing keep the old reader alive.
    data.reader = std::make_shared<CI3sLayerReader>();
    data.readReport = SZKDBReadReport();
    if (!res) {
        data.readReport.Fail(L"no resource folder");
        return false;
    }
    ZKSmartTool::IZKTLI3sLayer& layer = data.reader->Layer();
    layer.SetPath(res->GetRootDir(), GetPath());
    std::wstring text;
    // A fetch can fail with a text or with an exception; turning the exception into a text lets
    // one check below handle both.
    try {
        text = DownloadI3sFile(layer.GetLayerFileName()).get();
    } catch (const std::exception&) {
        text = L"cancelled";
    }
    if (!text.empty()) {
        data.readReport.Fail(L"the layer document could not be fetched: " + text);
        return false;
    }
    data.readReport = data.reader->ReadLayer(!data.localProj);
    if (!data.readReport.Ok())
        return false;
    CZKIMBoundingBox extent = layer.GetExtentBox();
    // The project needs no null test here, because a missing project has already ended in the
    // return for a missing resource folder. After conversion the low corner need not be the lower
    // one on every axis, so the box is built anew by adding both points.
    if (layer.HasCoordTransf() && !extent.IsEmpty()) {
        CZKIMBoundingBox converted;
        converted.AddPosition(data.proj->CvtGeoToLocal(layer.CvtToWgs84(extent.LowPt())));
        converted.AddPosition(data.proj->CvtGeoToLocal(layer.CvtToWgs84(extent.HighPt())));
        extent = converted;
    }
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(extent, CZKIMTransf(), border);
    SetBorderInfo(border);
    return true;
}

// Ends everything tied to the current nodes. Fetches still running are waited for first, so that
// none is left behind when the maps are cleared.
void CZKDBModI3sProvider::RemoveInScene()
{
    SZKDBI3sProviderData& data = *m_i3s;
    std::vector<pplx::task<std::wstring>> fetches;
    for (const auto& [node, fetch] : data.pending)
        if (!fetch.is_done())
            fetches.push_back(fetch);
    if (!fetches.empty()) {
        try {
            ZKSmartTool::JoinTasks(fetches).wait();
        } catch (const std::exception&) {
            // A failed fetch has ended all the same.
        }
    }
    data.pending.clear();
    data.attempts.clear();
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    for (const auto& [node, ass] : data.nodeAss) {
        if (!ass)
            continue;
        // The map holds plain pointers that this class must dispose of. The update manager takes
        // over the deletion when there is one; otherwise the object is deleted right here. Null
        // entries belong to nodes already replaced by their children.
        if (update)
            update->QueueDelete(ass);
        else
            delete ass;
    }
    data.nodeAss.clear();
}

// Without a root node, a project or an update manager there is nothing to select. The frustum is
// not used, so nodes outside the view are selected by the same rule as those inside it.
void CZKDBModI3sProvider::OnCamera(const ZKSmartPyramid::SZKTLCamera& camera,
                                   const ZKSmartTool::SZKTLFrustum& /*frustum*/, double viewWidth, double viewHeight)
{
    SZKDBI3sProviderData& data = *m_i3s;
    IZKTLI3sNode* root = data.reader->Layer().GetRootNode();
    if (!root || !data.proj || !UpdateMgrOf(data.proj))
        return;
    data.camera = camera;
    // The eye is moved into the project's frame, the one nodeBox works in. The view direction can
    // stay unconverted because CheckGeoError looks straight at each node instead.
    data.camera.position = camera.position * data.proj->GetTransf().inverse();
    data.viewWidth = viewWidth;
    data.viewHeight = viewHeight;
    ++data.pass;
    bool allReady = false;
    SelectNode(root, allReady);
}

// Only unfinished fetches of node documents count; node objects that are still being built do not.
bool CZKDBModI3sProvider::IsLoading() const
{
    return std::any_of(m_i3s->pending.begin(), m_i3s->pending.end(),
                       [](const auto& entry) { return !entry.second.is_done(); });
}

// Advances the loading of one node by a step per call and returns true only in the pass that has
// read its document. The first call starts the fetch unless a retry wait is running, later calls
// return false until it is done, and the next one reads the result.
bool CZKDBModI3sProvider::CheckNodeValid(IZKTLI3sNode* node)
{
    SZKDBI3sProviderData& data = *m_i3s;
    const auto found = data.pending.find(node);
    if (found == data.pending.end()) {
        if (!nodeRetry(node).Waits(data.pass))
            data.pending.emplace(node, DownloadI3sFile(node->GetNodeFile()));
        return false;
    }
    if (!found->second.is_done())
        return false;
    std::wstring text;
    try {
        text = found->second.get();
    } catch (const std::exception&) {
        text = L"cancelled";
    }
    // Erased before the result is judged, so that after a failure a later pass finds no fetch and
    // can start another.
    data.pending.erase(found);
    // A success also drops the failure count, since the counter is meant for failures in a row.
    if (text.empty() && data.reader->ReadNode(*node).Ok()) {
        data.attempts.erase(node);
        return true;
    }
    // A document that was fetched but cannot be read is fetched again.
    if (text.empty())
        if (IZKDBResMgr* res = data.proj->GetResMgr())
            CZKTLFileTool::DeleteIfExsit(res->GetAbsPath(GetPath() + node->GetNodeFile()));
    if (nodeRetry(node).Failed(data.pass))
        if (ProjMgrInternal* mgr = ProjMgrOf(data.proj))
            mgr->SetLastError(L"the I3S node \"" + node->GetNodeFile() + L"\" could not be read; it is left out");
    return false;
}

// Creates the counter on first use and afterwards returns the same one, so earlier failures are
// not forgotten.
detail::CRetryBackoff& CZKDBModI3sProvider::nodeRetry(IZKTLI3sNode* node)
{
    return m_i3s->attempts.try_emplace(node, kNodeAttempts).first->second;
}

// Makes a cube around the node's bounding sphere: centre x 10 and radius 2 give 8 to 12 on that
// axis. Only the centre is converted; the radius is used as it is, so it has to be in the unit of
// the project's frame.
ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox CZKDBModI3sProvider::nodeBox(IZKTLI3sNode* node) const
{
    const SZKDBI3sProviderData& data = *m_i3s;
    CZKIMPosition centre = node->GetMbsCenter();
    const ZKSmartTool::IZKTLI3sLayer& layer = data.reader->Layer();
    if (layer.HasCoordTransf())
        centre = data.proj->CvtGeoToLocal(layer.CvtToWgs84(centre));
    const double r = node->GetMbsRadius();
    CZKIMBoundingBox box;
    box.AddPosition(CZKIMPosition(centre.GetX() - r, centre.GetY() - r, centre.GetZ() - r));
    box.AddPosition(CZKIMPosition(centre.GetX() + r, centre.GetY() + r, centre.GetZ() + r));
    return box;
}

// Returns true when the node is detailed enough for its size on screen and can be shown without
// its children. For a radius of 17.32 and a pixel size of 0.1 the screen size is about 173: a
// threshold of 200 returns true, one of 100 returns false and the node is refined.
bool CZKDBModI3sProvider::CheckGeoError(const CZKIMBoundingBox& box, IZKTLI3sNode* node) const
{
    const SZKDBI3sProviderData& data = *m_i3s;
    const CZKIMPosition centre = box.MiddlePt();
    const CZKIMPosition& eye = data.camera.position;
    // Measured to a corner of the cube, so it exceeds the sphere's radius by the square root of
    // three: 10 becomes about 17.32.
    const double radius = centre.DistToPt(box.HighPt());
    CZKIMVector direction(centre.GetX() - eye.GetX(), centre.GetY() - eye.GetY(), centre.GetZ() - eye.GetZ());
    const double distance = std::sqrt(direction % direction);
    // On the centre the node covers the whole view: refined.
    if (!(distance > 0.0))
        return false;
    direction = direction * (1.0 / distance);
    // The pixel size does not depend on the turn about the view axis; any up
    // vector that is not parallel to it will do.
    const CZKIMVector up = std::fabs(direction.GetZ()) < 0.9 ? CZKIMVector::ZAxis : CZKIMVector::YAxis;
    const CZKIMMatrix4 view = CZKIMMatrix4::LookAtMatrix(eye, direction, up);
    const CZKIMMatrix4 projection = CZKIMMatrix4::PerspectiveMatrix(data.camera.fov, data.camera.aspect,
                                                                    data.camera.nearPlane, data.camera.farPlane);
    const ZKIM::GeometryPrimitiveResource::CZKIMVector4 pixel =
        CZKTLGeoTool::ComputePixelSizeVector(data.viewWidth, data.viewHeight, projection, view);
    // The product with the centre gives the length one pixel covers there, so dividing the radius
    // by it gives pixels. Its sign does not matter, as the absolute value is taken next.
    const double pixelSize = centre.GetX() * pixel[0] + centre.GetY() * pixel[1] + centre.GetZ() * pixel[2] + pixel[3];
    const double screenSize = std::fabs(radius / pixelSize);
    return node->GetLodThreshold() > screenSize;
}

// The caller owns the returned object and must enter it in nodeAss, where RemoveInScene finds it.
// The node object shares the reader and the fetch object, so it can finish its work after the
// provider has dropped them.
CZKDBAss* CZKDBModI3sProvider::CreateAssByNode(IZKTLI3sNode* node, const CZKIMBoundingBox& box)
{
    SZKDBI3sProviderData& data = *m_i3s;
    auto mod = std::make_unique<CZKDBModI3s>();
    mod->SetPath(GetPath());
    mod->SetNode(node, data.baseUrl, data.reader, data.fetch);
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), border);
    mod->SetBorderInfo(border);
    mod->EnableTileMod(true);
    auto* ass = new CZKDBAss(data.proj);
    ass->SetMod(std::move(mod));
    return ass;
}

// Decides for one node whether it is shown itself or replaced by its children. The flag is only
// ever cleared here, so the caller sets its starting value; a cleared flag tells a parent to keep
// its own object for now.
void CZKDBModI3sProvider::SelectNode(IZKTLI3sNode* node, bool& allReady)
{
    SZKDBI3sProviderData& data = *m_i3s;
    if (!node->IsLoaded() && !CheckNodeValid(node)) {
        allReady = false;
        return;
    }
    // A node without geometry has nothing to show in place of its children, so they report
    // straight into the caller's flag.
    if (!node->HasGeometry()) {
        for (IZKTLI3sNode* child : node->GetSubNodeAry(true))
            SelectNode(child, allReady);
        return;
    }
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    const CZKIMBoundingBox box = nodeBox(node);
    auto entry = data.nodeAss.find(node);
    // Fills a missing entry or one set to null, and updates the iterator so that the code below
    // sees the new object.
    const auto request = [&] {
        CZKDBAss* ass = CreateAssByNode(node, box);
        update->QueueRebuild(ass);
        if (entry == data.nodeAss.end())
            entry = data.nodeAss.emplace(node, ass).first;
        else
            entry->second = ass;
    };
    // When zooming out, the finer objects stay until this one is built; only then are they
    // removed, so no gap appears in between.
    if (CheckGeoError(box, node)) {
        if (entry == data.nodeAss.end() || !entry->second)
            request();
        if (!update->IsAssBuilt(entry->second)) {
            update->RemoveAssBorder(entry->second);
            allReady = false;
            return;
        }
        for (IZKTLI3sNode* child : node->GetSubNodeAry(false))
            RemoveDepthAss(child);
        return;
    }
    // Only a missing entry leads to a request. A null one means the children already stand in for
    // this node.
    if (entry == data.nodeAss.end())
        request();
    // Children are not visited before their parent is built, which happens
    // whatever the view: a parent waits for every child.
    if (entry->second && !update->IsAssBuilt(entry->second)) {
        update->RemoveAssBorder(entry->second);
        allReady = false;
        return;
    }
    // The children report into a flag of their own, which decides only whether this node's object
    // may go.
    bool childrenReady = true;
    const std::vector<IZKTLI3sNode*> children = node->GetSubNodeAry(true);
    for (IZKTLI3sNode* child : children)
        SelectNode(child, childrenReady);
    entry = data.nodeAss.find(node);
    // The object goes once every child is ready. A node without children keeps its object however
    // close the camera comes. The entry is set to null and not erased, which marks the node as
    // replaced.
    if (childrenReady && !children.empty() && entry->second) {
        update->QueueDelete(entry->second);
        entry->second = nullptr;
    }
}

// Removes the objects of a node and of everything below it. The walk goes on through nodes without
// an entry, since deeper ones may have one, and stops early once the map is empty. Entries are
// erased, not set to null, so a later refinement requests these nodes afresh.
void CZKDBModI3sProvider::RemoveDepthAss(IZKTLI3sNode* node)
{
    SZKDBI3sProviderData& data = *m_i3s;
    if (data.nodeAss.empty())
        return;
    const auto entry = data.nodeAss.find(node);
    if (entry != data.nodeAss.end()) {
        if (entry->second)
            UpdateMgrOf(data.proj)->QueueDelete(entry->second);
        data.nodeAss.erase(entry);
    }
    for (IZKTLI3sNode* child : node->GetSubNodeAry(false))
        RemoveDepthAss(child);
}

void CZKDBModI3sProvider::OnRemoveInScene()
{
    if (CZKDBAss* ass = GetAss())
        if (UpdateMgrInternal* update = UpdateMgrOf(m_i3s->proj))
            update->RemoveProviderAss(ass);
    RemoveInScene();
}

// The result is not passed on here; a failure can be seen through GetReadReport.
void CZKDBModI3sProvider::OnAddInScene()
{
    ReadLayer();
}

// Switches the layer to another address and drops the local copies that came from the former one.
// Does nothing before the provider has its CZKDBAss and a project.
void CZKDBModI3sProvider::ChangeLayerUrl(const std::wstring& baseUrl, bool localProj)
{
    CZKDBAss* ass = GetAss();
    SZKDBI3sProviderData& data = *m_i3s;
    if (!ass || !data.proj)
        return;
    if (UpdateMgrInternal* update = UpdateMgrOf(data.proj))
        update->RemoveProviderAss(ass);
    // Waiting for the running fetches here keeps them from writing into the folder while it is
    // deleted below.
    RemoveInScene();
    const std::wstring projFolder = data.proj->GetFolderName();
    const std::wstring guid = GetGuid().GetText();
    const std::wstring own = ProviderFolder(projFolder, kI3sFolderWord, guid);
    // A path outside the provider's own folders is replaced by the folder made from project and
    // GUID. The deletion then names that folder, so files at a foreign path are left alone.
    if (!IsProviderFolder(GetPath(), projFolder, kI3sFolderWord, guid))
        SetPath(own);
    if (IZKDBResMgr* res = data.proj->GetResMgr())
        CZKTLFileTool::DeleteDirIfExsit(res->GetRootDir() + own);
    data.baseUrl = baseUrl;
    data.localProj = localProj;
    ReadLayer();
    ass->RequestRebuild();
    NotifyModChanged();
}

// The extent, node boxes and vertices were converted into the project's local frame and no longer
// fit once its centre has moved. ReadLayer drops the node objects and converts the extent again;
// the nodes follow in later passes.
void CZKDBModI3sProvider::ChangeProjMapCenterPt()
{
    CZKDBAss* ass = GetAss();
    if (!ass)
        return;
    if (UpdateMgrInternal* update = UpdateMgrOf(m_i3s->proj))
        update->RemoveProviderAss(ass);
    ReadLayer();
    ass->RequestRebuild();
}

// Computed from the layer's own extent and not from the provider's border, so the result does not
// depend on the project's present centre. Without a coordinate transformation it returns false and
// leaves centre untouched.
bool CZKDBModI3sProvider::GetCenterMapPt(CZKIMPosition& centre) const
{
    const ZKSmartTool::IZKTLI3sLayer& layer = m_i3s->reader->Layer();
    if (!layer.HasCoordTransf())
        return false;
    centre = layer.CvtToWgs84(layer.GetExtentBox().MiddlePt());
    return true;
}

}  // namespace ZKSmartDB
