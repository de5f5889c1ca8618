/*
 * Declares the map-backed image cache, in which both loaders share one private routine.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/engine/wrap/image/IZKUNImageMgr.h"

namespace ZKSmartUnigine {

class CZKUNImageMgr : public IZKUNImageMgr {
public:
    CZKUNImage* GetImage(const std::wstring& name) override;
    CZKUNImage* LoadImage(const std::wstring& name, const std::wstring& path) override;
    CZKUNImage* LoadGeoImage(const std::wstring& name, const ZKSmartZkg::SZKLGZkgGeoImage* geoImage) override;
    void RemoveImage(const std::wstring& name) override;
    void Clear() override;
    ~CZKUNImageMgr() override;

private:
    // load must return false without changing the image, or a cached entry would lose its picture.
    CZKUNImage* Load(const std::wstring& name, const std::function<bool(CZKUNImage&)>& load);

    // Sole owner of the images, so erasing an entry destroys the object behind the pointers handed
    // out for it.
    std::map<std::wstring, std::unique_ptr<CZKUNImage>> images_;
};

}  // namespace ZKSmartUnigine
