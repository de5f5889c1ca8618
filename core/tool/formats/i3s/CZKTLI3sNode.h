#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/i3s/IZKTLI3sNode.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartTool {

class CZKTLI3sLayer;

// A node of an I3S layer. Every href of its documents is resolved against the
// node path; one that would leave the layer folder is ignored.
class CZKTLI3sNode : public IZKTLI3sNode
{
public:
    // `nodePath` is the node's resolved path below the layer folder, beginning with "/".
    CZKTLI3sNode(CZKTLI3sLayer* layer, CZKTLI3sNode* parent, std::wstring nodePath);
    ~CZKTLI3sNode() override;
    CZKTLI3sNode(const CZKTLI3sNode&) = delete;
    CZKTLI3sNode& operator=(const CZKTLI3sNode&) = delete;

    std::wstring GetNodeFile() const override;
    bool IsLoaded() const override;
    bool HasGeometry() const override;
    IZKTLI3sNode* GetParent() const override;
    IZKTLI3sLayer* GetLayer() const override;
    std::vector<IZKTLI3sNode*> GetSubNodeAry(bool create) override;
    std::wstring GetId() const override;
    std::int32_t GetLevel() const override;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition GetMbsCenter() const override { return m_mbsCenter; }
    double GetMbsRadius() const override { return m_mbsRadius; }
    double GetLodThreshold() const override;
    bool LoadNode() override;
    bool GetResFileAry(std::vector<std::wstring>& names) const override;
    bool LoadFeatureData(std::vector<std::wstring>& names) override;
    bool LoadGeometry(std::map<ZKSmartPyramid::SZKTLMat, ZKSmartPyramid::SZKTLTrangleGether>& matMap,
                      std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage>& images,
                      std::vector<std::int32_t>& featureIds) override;

    const std::wstring& GetNodePath() const { return m_nodePath; }

private:
    // Relative names of the non-empty, accepted hrefs of the objects in `array`, with `suffix`.
    std::vector<std::wstring> hrefNames(const CZKTLJson& array, const std::wstring& suffix) const;
    void loadTextures(const std::wstring& sharedFolder);
    void loadMaterials();

    CZKTLI3sLayer* m_layer;
    std::vector<std::unique_ptr<CZKTLI3sNode>> m_children;
    std::wstring m_nodePath;
    CZKTLI3sNode* m_parent;
    CZKTLJson m_nodeDoc;
    std::vector<CZKTLJson> m_featureDocs;
    CZKTLJson m_sharedDoc;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition m_mbsCenter;
    double m_mbsRadius = 0.0;
    // "/textureDefinitions/<key>" -> texture file name below the layer folder.
    std::map<std::wstring, std::wstring> m_textures;
    // "/materialDefinitions/<key>" -> material.
    std::map<std::wstring, ZKSmartPyramid::SZKTLMat> m_materials;
};

}  // namespace ZKSmartTool
