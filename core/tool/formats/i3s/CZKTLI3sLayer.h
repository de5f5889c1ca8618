#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/gis/gdal/api/IZKTLGdalCrs.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartTool {

class CZKTLI3sNode;

class CZKTLI3sLayer : public IZKTLI3sLayer
{
public:
    CZKTLI3sLayer();
    ~CZKTLI3sLayer() override;
    CZKTLI3sLayer(const CZKTLI3sLayer&) = delete;
    CZKTLI3sLayer& operator=(const CZKTLI3sLayer&) = delete;

    std::wstring GetLayerFileName() const override;
    void SetPath(const std::wstring& root, const std::wstring& layerPath) override;
    // A second load replaces the root node and the transformation. A root-node
    // href that leaves the layer folder makes the load fail.
    bool LoadLayer(bool createTransf) override;
    std::wstring GetRoot() const override { return m_root; }
    std::wstring GetLayerPath() const override { return m_layerPath; }
    std::int32_t GetId() const override;
    std::wstring GetName() const override;
    std::wstring GetLayerType() const override;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetExtentBox() const override { return m_extent; }
    bool HasCoordTransf() const override { return m_transf != nullptr; }
    ZKIM::GeometryPrimitiveResource::CZKIMPosition CvtToWgs84(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) const override;
    std::wstring GetVersion() const override;
    std::wstring GetStoreId() const override { return m_storeId; }
    IZKTLI3sNode* GetRootNode() const override;

    // Local path of a file given by its name relative to the layer folder.
    std::wstring GetFilePath(const std::wstring& relativeName) const { return m_root + m_layerPath + relativeName; }

private:
    void reset();
    void makeTransf();

    CZKTLJson m_doc;
    std::wstring m_root;
    std::wstring m_layerPath;
    std::unique_ptr<CZKTLI3sNode> m_rootNode;
    // Made by the GDAL library, loaded by the first layer that asks for one.
    std::unique_ptr<IZKTLGdalCoordTransform> m_transf;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox m_extent;
    std::wstring m_storeId;
    // The transformation is not safe for concurrent use.
    mutable std::mutex m_transfMutex;
};

}  // namespace ZKSmartTool
