#include "core/tool/formats/convert/CZKTLZkgCvtWalker.h"

#include <map>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;

CZKTLZkgCvtWalker::CZKTLZkgCvtWalker(const std::wstring& outputDir, bool outline, bool outlineMode)
    : m_outline(outline), m_outlineMode(outlineMode)
{
    m_textureCache.powerOfTwo = true;
    m_textureCache.dir = outputDir;
}

CZKTLZkgCvtWalker::~CZKTLZkgCvtWalker() = default;

void CZKTLZkgCvtWalker::OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/, const ZKSmartZkg::SZKLGZkgAttr& attr,
                                  const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader)
{
    AddGeo(attr, geo, reader);
}

void CZKTLZkgCvtWalker::AddGeo(const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                               ZKSmartZkg::CZKLGBlockReader* reader)
{
    ZKSmartPyramid::AttrGeoMap flattened;
    CZKTLGeoTool::HandleGeoExtract(attr, geo, flattened, CZKIMTransf());
    CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), flattened, m_matMap, m_includeMap, reader,
                                     m_textureCache, m_includeCache, m_nameCache, false);
}

void CZKTLZkgCvtWalker::SetTextureStreams(std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> streams)
{
    m_textureCache.streams = std::move(streams);
}

void CZKTLZkgCvtWalker::OnEnd()
{
    m_ended = true;
    if (!m_outline) {
        SaveMatMap(m_matMap);
        return;
    }
    MatMap outline;
    if (ConvertToOutline(outline))
        SaveMatMap(outline);
}

bool CZKTLZkgCvtWalker::ConvertToOutline(MatMap& outline)
{
    if (m_matMap.empty() && m_includeMap.empty()) {
        m_errorText = L"empty zkg";
        return false;
    }
    std::map<unsigned, SZKTLGeoTrangle> meshes;
    std::map<unsigned, SZKTLMat> materials;
    const auto addMesh = [&](ZKSmartZkg::SZKLGZkgGeoTrangle& set, const SZKTLMat& mat, const CZKIMTransf& transf) {
        const auto id = static_cast<unsigned>(meshes.size());
        meshes[id] = SZKTLGeoTrangle{&set, mat.ZBufferPriority(), {transf}};
        materials[id] = mat;
        return id;
    };
    for (auto& [mat, gether] : m_matMap)
        for (auto& [flag, set] : gether.trangleMap)
            addMesh(set, mat, CZKIMTransf());

    // An included geometry is rendered once, with one instance per placement.
    std::map<ZKSmartFormat::SZKFTGuid, std::vector<unsigned>> includedIds;
    for (const auto& [mat, includes] : m_includeMap) {
        for (const auto& include : includes) {
            const auto seen = includedIds.find(include.guid);
            if (seen != includedIds.end()) {
                for (unsigned id : seen->second)
                    meshes[id].instances.push_back(include.transf);
                continue;
            }
            std::vector<unsigned>& ids = includedIds[include.guid];
            const auto geometry = m_includeCache.meshes.find(include.guid);
            if (geometry == m_includeCache.meshes.end())
                continue;
            for (auto& [inner, gether] : geometry->second) {
                SZKTLMat merged = mat;
                CZKTLGeoTool::MergeMat(merged, inner);
                for (auto& [flag, set] : gether.trangleMap)
                    ids.push_back(addMesh(set, merged, include.transf));
            }
        }
    }

    CZKIMBoundingBox box;
    for (const auto& [id, mesh] : meshes)
        for (const auto& transf : mesh.instances)
            for (const auto& position : mesh.trangle->positions)
                box.AddPosition(position * transf);

    CZKTLOutlineCvt converter;
    std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle> visible;
    if (!converter.DealCvt(meshes, visible, box, m_outlineMode)) {
        m_errorText = converter.GetErrorTips();
        return false;
    }
    for (const auto& [id, set] : visible) {
        const auto mat = materials.find(id);
        if (mat != materials.end())
            outline[mat->second].AddGeoTrangle(set);
    }
    m_matMap.clear();
    m_includeMap.clear();
    m_includeCache = {};
    return true;
}

bool CZKTLZkgCvtWalker::SaveMatMap(MatMap& map)
{
    std::vector<MatMap> parts;
    CZKTLGeoTool::SplitTrangleGetherMatMap(map, kPartLimit, parts);
    map.clear();
    for (auto& part : parts) {
        CZKTLGeoTool::FormMatMapEdge(part, true);
        CZKTLGltfSence sence;
        const std::wstring name = CZKTLStrTool::GetNewWGuid();
        m_outputNames.push_back(name);
        sence.SaveInit(name, m_textureCache.dir + name + L".gltf", m_textureCache.dir, L"");
        sence.AddNodeMesh(name, name + L".zkbin", part, false);
        if (!sence.SaveToFile()) {
            m_errorText = L"save failed";
            return false;
        }
    }
    return true;
}

}  // namespace ZKSmartTool
