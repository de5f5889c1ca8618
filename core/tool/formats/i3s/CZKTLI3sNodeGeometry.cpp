/*
 * Turns the geometry buffers of a node into triangle batches grouped by material, and their
 * textures into images. It works from the feature documents and the material and texture tables
 * held by the node, so those must be filled beforehand. A first pass decodes each buffer, moves it
 * into place and adds it to the batch of its material. A second pass names the textures and hands
 * the batches to the caller's maps. Because nothing is handed over before the second pass, a
 * description rejected midway leaves the outputs as they were.
 */
#include "core/tool/formats/i3s/CZKTLI3sNode.h"

#include <utility>

#include "core/tool/formats/i3s/CZKTLI3sLayer.h"
#include "core/tool/formats/i3s/I3sGeometryBuffer.h"
#include "core/tool/formats/i3s/detail/I3sHref.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoImage;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// The triangles of one material within one call, with the atlas regions their material ids index.
struct MaterialBatch
{
    // Every set added here was decoded against the same `regions`, so the material ids of all of
    // them index one list.
    SZKTLTrangleGether gether;
    i3s::RegionTable regions;
};

// The element's own transformation (16 numbers, column by column), then the
// move to the bounding-sphere centre from which buffer positions are offsets.
CZKIMTransf geometryTransf(const CZKTLJson& transformation, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre)
{
    CZKIMTransf transf;
    ZKIM::GeometryPrimitiveResource::CZKIMMatrix4 matrix;
    // Without a readable matrix, the default transformation is kept and just the move to the
    // centre is applied.
    if (CZKTLGeoTool::CvtJsonToMatrix(transformation, matrix))
        transf = matrix.Transpose().ToTransf();
    transf *= ZKIM::GeometryPrimitiveResource::translate_transf(centre.AsVector());
    return transf;
}

}  // namespace

bool CZKTLI3sNode::LoadGeometry(std::map<SZKTLMat, SZKTLTrangleGether>& matMap,
                                std::map<std::wstring, SZKLGZkgGeoImage>& images, std::vector<std::int32_t>& featureIds)
{
    i3s::FeatureTable features;
    // Decoding works on a copy, so an early return does not change the caller's ids.
    features.ids = featureIds;
    std::map<SZKTLMat, MaterialBatch> batches;
    const CZKTLJson& nodeDoc = m_nodeDoc;
    const CZKTLJson buffers = nodeDoc[L"geometryData"];

    for (const CZKTLJson& featureDoc : m_featureDocs) {
        const CZKTLJson elements = featureDoc[L"geometryData"];
        for (unsigned long long l = 0; l < elements.GetArySize(); ++l) {
            const CZKTLJson element = elements[l];
            if (element[L"type"].AsStr() != L"ArrayBufferView")
                continue;
            // Elements and buffers pair up by position, so once the buffers run out no later
            // element can have one.
            if (l >= buffers.GetArySize())
                break;
            const std::wstring href = buffers[l][L"href"].AsStr();
            std::wstring bufferName;
            if (href.empty() || !i3s::resolveHref(href, L".bin", m_nodePath, bufferName))
                continue;
            const CZKIMTransf transf = geometryTransf(element[L"transformation"], m_mbsCenter);
            const CZKTLJson params = element[L"params"];
            if (params[L"type"].AsStr() != L"triangles")
                continue;

            // An unknown material key keeps the default material; an unknown texture key leaves
            // its texture as it is.
            SZKTLMat material;
            const auto definition = m_materials.find(params[L"material"].AsStr());
            if (definition != m_materials.end())
                material = definition->second;
            const auto texture = m_textures.find(params[L"texture"].AsStr());
            if (texture != m_textures.end())
                material.albedoTexture = m_layer->GetLayerPath() + texture->second;
            MaterialBatch& batch = batches[material];

            i3s::AttributeTable vertexAttributes;
            if (!i3s::readAttributeTable(params[L"vertexAttributes"], vertexAttributes))
                return false;
            if (vertexAttributes.empty())
                continue;
            i3s::AttributeTable featureAttributes;
            if (!i3s::readAttributeTable(params[L"featureAttributes"], featureAttributes))
                return false;

            ZKSmartFormat::CZKFTFileInStream file;
            // A buffer file that cannot be opened costs just this element and does not fail the
            // call.
            if (!file.Open(CZKTLStrTool::CvtWStrToUtf8(m_layer->GetFilePath(bufferName))))
                continue;
            SZKLGZkgGeoTrangle set =
                i3s::decodeGeometryBuffer(file, vertexAttributes, featureAttributes, batch.regions, features);
            if (set.IsEmpty())
                continue;
            if (!transf.identity())
                set.Transform(transf);
            batch.gether.AddGeoTrangle(set);
        }
    }

    std::map<std::wstring, std::wstring> textureGuids;
    for (const auto& [batchMaterial, batch] : batches) {
        SZKTLMat material = batchMaterial;
        // The region list has to travel with the material, since the material ids of its triangles
        // are positions in it.
        material.preTransArea = batch.regions.regions;
        if (!material.albedoTexture.empty()) {
            // Materials that share a texture path get the same GUID, and the file is loaded once
            // per call.
            auto [entry, isNew] = textureGuids.emplace(material.albedoTexture, std::wstring());
            if (isNew) {
                entry->second = CZKTLStrTool::GetNewWGuid();
                CZKTLComImage image;
                // Indexing `images` creates the entry before the conversion runs, so a failed
                // conversion must remove it again. The material keeps the GUID as its name either
                // way.
                if (!image.LoadFile(m_layer->GetRoot() + material.albedoTexture) ||
                    !image.GetZkgGeoImage(images[entry->second]))
                    images.erase(entry->second);
            }
            material.albedoTexture.clear();
            material.name = entry->second;
        }
        matMap[material].Merge(batch.gether);
    }
    featureIds = std::move(features.ids);
    return true;
}

}  // namespace ZKSmartTool
