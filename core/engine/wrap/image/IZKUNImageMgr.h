#pragma once

// The engine context's cache of named images: one image per name (exact,
// case-sensitive), shared by every user of the name. Pointers handed out stay
// valid until the entry is removed, the cache is cleared (every world load) or
// the cache is destroyed; callers never delete them.
#include <string>

#include "core/engine/wrap/image/CZKUNImage.h"

namespace ZKSmartUnigine {

class IZKUNImageMgr {
public:
    // Null when the name is not cached.
    virtual CZKUNImage* GetImage(const std::wstring& name) = 0;
    // Loads into the cached image of the name (or a new one), resampled to
    // powers of two. Null on failure: a new name is then not cached, a cached
    // one keeps its image.
    virtual CZKUNImage* LoadImage(const std::wstring& name, const std::wstring& path) = 0;
    virtual CZKUNImage* LoadGeoImage(const std::wstring& name, const ZKSmartZkg::SZKLGZkgGeoImage* geoImage) = 0;
    virtual void RemoveImage(const std::wstring& name) = 0;
    virtual void Clear() = 0;
    virtual ~IZKUNImageMgr() = default;
};

}  // namespace ZKSmartUnigine
