/*
 * Collects the geometry of a model as material maps and turns them into glTF files when the walk
 * ends. Each geometry passes through AddGeo, which fills maps and caches shared by the whole walk.
 * OnEnd then either saves the material maps directly or has ConvertToOutline build a reduced map
 * first; both ways finish in SaveMatMap. Texture streams must be set before the first AddGeo,
 * because the conversion there already uses the texture cache.
 */
#include "core/tool/formats/convert/CZKTLZkgCvtWalker.h"

#include <map>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/geometry/outline/OutlineInput.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::MatMap;

CZKTLZkgCvtWalker::CZKTLZkgCvtWalker(const std::wstring& outputDir, bool outline, bool outlineMode)
    : m_outline(outline), m_outlineMode(outlineMode)
{
    m_textureCache.powerOfTwo = true;
    // SaveMatMap appends file names straight to this folder, so it needs its final "/": "out/"
    // gives "out/<guid>.gltf".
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
    // The extraction has already taken `attr` into account, so this step gets an empty one.
    CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), flattened, m_matMap, m_includeMap, reader,
                                     m_textureCache, m_includeCache, m_nameCache, false);
}

void CZKTLZkgCvtWalker::SetTextureStreams(std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> streams)
{
    m_textureCache.streams = std::move(streams);
}

void CZKTLZkgCvtWalker::OnEnd()
{
    // Set before saving, so a failed save also counts as ended; GetErrorText tells the two apart.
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
    // A model made of instances alone has an empty material map but can still be outlined.
    if (m_matMap.empty() && m_includeMap.empty()) {
        m_errorText = L"empty zkg";
        return false;
    }
    SZKTLOutlineInput input = MakeOutlineInput(m_matMap, m_includeMap, m_includeCache);
    CZKTLOutlineCvt converter;
    std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle> visible;
    if (!converter.DealCvt(input.meshes, visible, input.box, m_outlineMode)) {
        m_errorText = converter.GetErrorTips();
        return false;
    }
    // The renderer answers by mesh id. Ids that share a material are gathered under one entry, and
    // an id without a material is dropped.
    for (const auto& [id, set] : visible) {
        const auto mat = input.materials.find(id);
        if (mat != input.materials.end())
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
    // Emptied right after the split, so the caller's map is gone even if a save below fails.
    map.clear();
    for (auto& part : parts) {
        CZKTLGeoTool::FormMatMapEdge(part, true);
        CZKTLGltfSence sence;
        const std::wstring name = CZKTLStrTool::GetNewWGuid();
        m_outputNames.push_back(name);
        sence.SaveInit(name, m_textureCache.dir + name + L".gltf", m_textureCache.dir, L"");
        sence.AddNodeMesh(name, name + L".zkbin", part, false);
        // The first failure ends the loop; parts saved before it stay on disk.
        if (!sence.SaveToFile()) {
            m_errorText = L"save failed";
            return false;
        }
    }
    return true;
}

}  // namespace ZKSmartTool
