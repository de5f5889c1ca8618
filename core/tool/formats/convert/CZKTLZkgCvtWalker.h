#pragma once

#include <string>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartTool {

// Collects the geometry of a native model file (or of a converted component) as
// material maps and, at the end, writes it as text glTF files of at most
// kPartLimit triangles each, optionally reduced to its visible outline first.
class CZKTLZkgCvtWalker : public IZKTLZkgWalk
{
public:
    static constexpr unsigned kPartLimit = 100000;

    // `outputDir` ends with "/".
    CZKTLZkgCvtWalker(const std::wstring& outputDir, bool outline, bool outlineMode);
    ~CZKTLZkgCvtWalker() override;

    bool IsSplitSubGeo() override { return false; }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader) override;
    void OnEnd() override;

    // Flattens a geometry under `attr` and adds it to the collected maps.
    void AddGeo(const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                ZKSmartZkg::CZKLGBlockReader* reader);
    // Images that texture names without a block reader are looked up in.
    void SetTextureStreams(std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> streams);

    // Whether the end step ran; a file that could not be read never gets there.
    bool HasEnded() const { return m_ended; }
    // "empty zkg", "save failed", the outline renderer's text, or empty.
    const std::wstring& GetErrorText() const { return m_errorText; }
    // GUID names of the files written, in writing order.
    const std::vector<std::wstring>& GetOutputNames() const { return m_outputNames; }

private:
    bool ConvertToOutline(ZKSmartPyramid::MatMap& outline);
    bool SaveMatMap(ZKSmartPyramid::MatMap& map);

    bool m_outline;
    bool m_outlineMode;
    bool m_ended = false;
    std::wstring m_errorText;
    std::vector<std::wstring> m_outputNames;
    ZKSmartPyramid::SZKTLSaveTextureFileCache m_textureCache;
    ZKSmartPyramid::MatMap m_matMap;
    ZKSmartPyramid::InstanceMap m_includeMap;
    ZKSmartPyramid::SZKTLSaveIncludeCache m_includeCache;
    ZKSmartPyramid::IncludeGeoMap m_nameCache;
};

}  // namespace ZKSmartTool
