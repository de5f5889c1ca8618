/*
 * Keeps images by name and routes both loading calls through Load, which receives the actual
 * loading step as a function. That function runs on the cached image or on a new one, and a new
 * image enters the map only after it has loaded.
 */
#include "core/engine/wrap/image/CZKUNImageMgr.h"

namespace ZKSmartUnigine {

CZKUNImage* CZKUNImageMgr::GetImage(const std::wstring& name) {
    const auto found = images_.find(name);
    return found == images_.end() ? nullptr : found->second.get();
}

CZKUNImage* CZKUNImageMgr::LoadImage(const std::wstring& name, const std::wstring& path) {
    return Load(name, [&](CZKUNImage& image) { return image.LoadFile(path, true); });
}

CZKUNImage* CZKUNImageMgr::LoadGeoImage(const std::wstring& name, const ZKSmartZkg::SZKLGZkgGeoImage* geoImage) {
    return Load(name, [&](CZKUNImage& image) { return image.LoadGeoImage(geoImage, true); });
}

CZKUNImage* CZKUNImageMgr::Load(const std::wstring& name, const std::function<bool(CZKUNImage&)>& load) {
    // A cached image is reloaded in place, so pointers handed out earlier stay valid and show the
    // new picture.
    if (CZKUNImage* cached = GetImage(name)) return load(*cached) ? cached : nullptr;
    auto image = std::make_unique<CZKUNImage>(name);
    if (!load(*image)) return nullptr;
    CZKUNImage* kept = image.get();
    images_.emplace(name, std::move(image));
    return kept;
}

void CZKUNImageMgr::RemoveImage(const std::wstring& name) { images_.erase(name); }

void CZKUNImageMgr::Clear() { images_.clear(); }

CZKUNImageMgr::~CZKUNImageMgr() { Clear(); }

}  // namespace ZKSmartUnigine
