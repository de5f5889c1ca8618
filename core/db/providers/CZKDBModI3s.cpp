/*
 * Builds the drawable content of one I3S node in a chain of asynchronous steps. GetShowInfo
 * fetches the node's documents, lets the node read its feature data to learn which resource files
 * it needs, fetches those and has fill turn geometry and images into show data. Failed fetches and
 * unreadable images only add warnings, while an exception in the chain becomes the text of the
 * returned task. SetNode has to come first: without a node or reader, GetShowInfo finishes at once
 * and adds nothing. The reader is shared with the provider, so the node's data is loaded under the
 * reader's lock for that node.
 */
#include "core/db/providers/CZKDBModI3s.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/db/providers/detail/I3sFetch.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/readers/I3sLayerReader.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

struct SZKDBModI3sData
{
    ZKSmartTool::IZKTLI3sNode* node = nullptr;
    std::wstring baseUrl;
    // Holding the reader keeps the plain node pointer valid after the provider has moved on to a
    // new reader.
    std::shared_ptr<CI3sLayerReader> reader;
    std::shared_ptr<detail::CProviderFetch> fetch = std::make_shared<detail::CProviderFetch>();
};

namespace {

constexpr const wchar_t* kSharedResource = L"sharedResource.json";

// The patch GUID of a feature: "<store id>_<feature id>", a name, not GUID text.
ZKSmartFormat::SZKFTGuid featureGuid(const std::wstring& storeId, std::int32_t id)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(storeId + L"_" + std::to_wstring(id));
    return guid;
}

// The drawable of a decoded material: photo textures unlit; with features,
// the features' own material and flat normals.
SZKTLSurfaceIndex i3sSurfaceOf(const SZKTLMat& material, bool features)
{
    SZKTLSurfaceIndex key;
    key.mat = material;
    // The choice is made for the whole node: fill passes whether any feature id was read, not a
    // property of this one material.
    key.mat.type = features ? 4 : 3;
    key.mat.pretrans = true;
    if (features)
        key.mat.flatNormal = true;
    return key;
}

// Each document whose fetch failed, with its failure.
void NoteFailedFetches(const std::vector<std::wstring>& documents, const std::vector<std::wstring>& texts,
                       std::vector<std::wstring>& warnings)
{
    // Names and texts pair by index, and an empty text means the fetch succeeded.
    for (std::size_t i = 0; i < texts.size() && i < documents.size(); ++i)
        if (!texts[i].empty())
            warnings.push_back(L"\"" + documents[i] + L"\" could not be fetched: " + texts[i]);
}

// Turns the outcome of the chain into text. An empty text is reserved for success, so an exception
// without a message becomes "error".
std::wstring failureText(const pplx::task<void>& chain)
{
    try {
        chain.get();
        return std::wstring();
    } catch (const std::exception& failure) {
        const std::wstring text = CZKTLStrTool::CvtUtf8ToWStr(failure.what());
        return text.empty() ? L"error" : text;
    } catch (...) {
        return L"error";
    }
}

}  // namespace

CZKDBModI3s::CZKDBModI3s() : m_i3s(std::make_unique<SZKDBModI3sData>()) {}

CZKDBModI3s::~CZKDBModI3s() = default;

std::wstring CZKDBModI3s::GetType() const
{
    return ModType::kI3sMesh;
}

// The reader may be null, which GetShowInfo checks, but fetch may not: DownloadI3sFile
// dereferences it.
void CZKDBModI3s::SetNode(ZKSmartTool::IZKTLI3sNode* node, const std::wstring& baseUrl,
                          std::shared_ptr<CI3sLayerReader> reader, std::shared_ptr<detail::CProviderFetch> fetch)
{
    m_i3s->node = node;
    m_i3s->baseUrl = baseUrl;
    m_i3s->reader = std::move(reader);
    m_i3s->fetch = std::move(fetch);
}

pplx::task<std::wstring> CZKDBModI3s::DownloadI3sFile(const std::wstring& path, bool cutAtDot) const
{
    ProjInternal* proj = GetProj();
    return detail::FetchI3sDocument(*m_i3s->fetch, proj, GetPath(), path, m_i3s->baseUrl,
                                    cutAtDot ? CutAtExtension(path) : CutAtLastSegment(path));
}

// The continuations hold this as a plain pointer, so the object must outlive the returned task;
// info is shared and looks after itself.
pplx::task<std::wstring> CZKDBModI3s::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    ZKSmartTool::IZKTLI3sNode* node = m_i3s->node;
    std::vector<std::wstring> documents;
    if (!node || !m_i3s->reader || !node->GetResFileAry(documents))
        return pplx::task_from_result(std::wstring());
    std::vector<pplx::task<std::wstring>> fetches;
    // The shared resource is requested by its folder and the other documents by their name without
    // extension: a/b/c.json gives a/b in the first case and a/b/c in the second.
    for (const std::wstring& document : documents)
        fetches.push_back(DownloadI3sFile(document, document.rfind(kSharedResource) == std::wstring::npos));
    // Both lists are shared because the continuations run after this method has returned. The
    // first continuation fills resourceFiles and the second uses it to name the failed fetches.
    auto warnings = std::make_shared<std::vector<std::wstring>>();
    auto resourceFiles = std::make_shared<std::vector<std::wstring>>();
    return ZKSmartTool::JoinTasks(fetches)
        .then([this, node, documents, warnings, resourceFiles](const std::vector<std::wstring>& texts) {
            NoteFailedFetches(documents, texts, *warnings);
            {
                // The lock covers the reading only and is released before the next downloads
                // start. The exception skips the second continuation, so fill does not run without
                // feature data.
                std::lock_guard<std::mutex> lock(m_i3s->reader->NodeLock(node));
                if (!node->LoadFeatureData(*resourceFiles))
                    throw std::runtime_error("i3s feature load error");
            }
            std::vector<pplx::task<std::wstring>> resources;
            for (const std::wstring& file : *resourceFiles)
                resources.push_back(DownloadI3sFile(file, true));
            return ZKSmartTool::JoinTasks(resources);
        })
        .then([this, info, warnings, resourceFiles](const std::vector<std::wstring>& texts) {
            NoteFailedFetches(*resourceFiles, texts, *warnings);
            fill(*info, *warnings);
        })
        .then([this, warnings](const pplx::task<void>& chain) {
            // This step takes the task itself and therefore runs after a failure too, which
            // publishes the warnings gathered so far in either case.
            SetShowWarnings(*warnings);
            return failureText(chain);
        });
}

void CZKDBModI3s::fill(SZKDBShowInfo& info, std::vector<std::wstring>& warnings)
{
    ZKSmartTool::IZKTLI3sNode* node = m_i3s->node;
    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage> images;
    std::vector<std::int32_t> featureIds;
    {
        // LoadGeometry writes into local containers, so everything after it can work without the
        // node's lock.
        std::lock_guard<std::mutex> lock(m_i3s->reader->NodeLock(node));
        node->LoadGeometry(matMap, images, featureIds);
    }
    for (const auto& [name, raw] : images) {
        auto image = std::make_unique<ZKSmartUnigine::CZKUNImage>(L"");
        if (image->LoadGeoImage(&raw, true))
            AddOwnImage(name, std::move(image));
        else
            warnings.push_back(L"the image \"" + name + L"\" cannot be read; its material is shown without it");
    }

    ZKSmartTool::IZKTLI3sLayer& layer = m_i3s->reader->Layer();
    std::vector<std::int32_t> patchIds;
    if (!featureIds.empty()) {
        std::vector<SZKFTGuid> guids;
        for (std::int32_t id : featureIds)
            guids.push_back(featureGuid(layer.GetStoreId(), id));
        // Patch ids are read below by position in featureIds. Without a context or scene the list
        // stays empty and every batch id becomes 0.
        ZKSmartUnigine::IZKUNContext* context = GetContext();
        if (ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr)
            scene->AddPatchIds(guids, patchIds);
        SetCompGuidSet(std::set<SZKFTGuid>(guids.begin(), guids.end()));
    }

    ProjInternal* proj = GetProj();
    // Vertices go from the layer's coordinates through WGS84 into the project's local frame;
    // without a transformation or project they are left as they are.
    const bool toScene = layer.HasCoordTransf() && proj;
    for (auto& [material, batch] : matMap) {
        for (auto& [flag, set] : batch.trangleMap) {
            if (toScene)
                for (CZKIMPosition& p : set.positions)
                    p = proj->CvtGeoToLocal(layer.CvtToWgs84(p));
            // A batch id arrives as a position in featureIds and leaves as an engine patch id.
            // With patchIds {40, 41}, 1 becomes 41, while -1 and 2 lie outside the list and become
            // 0.
            if (flag & SZKLGZkgGeoTrangle::kBatchIds)
                for (std::int32_t& id : set.batchIds)
                    id = id >= 0 && std::size_t(id) < patchIds.size() ? patchIds[id] : 0;
        }
        // Materials that differ only in fields overwritten by i3sSurfaceOf can meet in one item,
        // hence the merge. Positions and ids are already final at this point.
        info.FindOrAddItem(i3sSurfaceOf(material, !featureIds.empty())).Merge(batch);
    }
}

}  // namespace ZKSmartDB
