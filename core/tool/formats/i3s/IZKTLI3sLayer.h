#pragma once

#include <cstdint>
#include <string>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

class IZKTLI3sNode;

// An I3S scene layer read from local files. Every file of the layer lives at
// root folder + layer path + a relative name beginning with "/"; fetching the
// files is the caller's business.
class IZKTLI3sLayer
{
public:
    virtual ~IZKTLI3sLayer() = default;

    // "/3dSceneLayer.json".
    virtual std::wstring GetLayerFileName() const = 0;
    virtual void SetPath(const std::wstring& root, const std::wstring& layerPath) = 0;
    // Reads the layer document and makes the root node; with `createTransf` also
    // the transformation to WGS 84. False when there is no usable document.
    virtual bool LoadLayer(bool createTransf) = 0;
    virtual std::wstring GetRoot() const = 0;
    virtual std::wstring GetLayerPath() const = 0;
    virtual std::int32_t GetId() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetLayerType() const = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetExtentBox() const = 0;
    virtual bool HasCoordTransf() const = 0;
    // Longitude, latitude and height; the position unchanged without a
    // transformation or when it fails. Safe to call from several threads.
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition CvtToWgs84(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) const = 0;
    virtual std::wstring GetVersion() const = 0;
    // Lower case.
    virtual std::wstring GetStoreId() const = 0;
    // Owned by the layer; null before a successful load.
    virtual IZKTLI3sNode* GetRootNode() const = 0;
};

// A new layer in the empty state; the caller deletes it.
IZKTLI3sLayer* CreateI3sLayer();

}  // namespace ZKSmartTool
