#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/zkg/SZKLGZkgComp.h"

// Reduces a native model file to its outline: collects every visible geometry
// of the file, renders it off-screen to keep what shows from outside, regroups
// the kept triangles by the source attribute of their material and writes them
// as a new native model file of one component. One object converts one file.
class CZKCSOutlineCvt : public IZKTLZkgWalk
{
public:
    // Paths in the ANSI code page. `byMesh` keeps a placed mesh whole when any
    // of its triangles shows. False when the input cannot be read whole, holds no
    // triangle or line geometry, the renderer fails, or the output exists or
    // cannot be written; GetLastError says which.
    bool RunOutlineCvt(const std::string& input, const std::string& output, bool byMesh);

    void OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head, ZKSmartZkg::CZKLGBlockReader* reader,
                 std::uint32_t compTotal) override;
    bool OnComp(const ZKSmartZkg::SZKLGZkgComp& comp, std::uint32_t index, bool& stop) override;
    bool OnGeo(const ZKSmartZkg::SZKLGZkgComp& comp, const ZKSmartZkg::SZKLGZkgCompGeo& compGeo) override;
    bool IsSplitSubGeo() override { return false; }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader) override;
    void OnGeoEnd(const ZKSmartZkg::SZKLGZkgComp& comp, const ZKSmartZkg::SZKLGZkgCompGeo& compGeo) override;
    void OnEnd() override;

    // Renders the collected geometry and fills the output geometry.
    bool BuildOutline(bool byMesh);
    // Never overwrites an existing file.
    bool WriteOutput(const std::string& output);

    const std::wstring& GetLastError() const { return m_lastError; }

private:
    bool fail(std::wstring reason);
    // Whether the walk reached its end with every component and geometry read.
    bool ReadWhole() const;

    ZKSmartZkg::SZKLGZkgBlockHeadInfo m_head;
    ZKSmartPyramid::SZKTLSaveTextureFileCache m_textureCache;
    ZKSmartPyramid::MatMap m_matMap;
    ZKSmartPyramid::InstanceMap m_includeMap;
    ZKSmartPyramid::SZKTLSaveIncludeCache m_includeCache;
    ZKSmartPyramid::IncludeGeoMap m_includeGeos;
    // The first source attribute seen for each material.
    std::map<ZKSmartPyramid::SZKTLMat, ZKSmartZkg::SZKLGZkgAttr> m_attrOfMat;
    // Shared geometries of the input (textures) that the output refers to.
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo> m_identifiedGeos;
    ZKSmartZkg::SZKLGZkgGeo m_outputGeo;

    // A damaged block makes the walk skip its component or geometry silently.
    bool m_walkEnded = false;
    std::uint32_t m_compTotal = 0;
    std::uint32_t m_compsRead = 0;
    std::uint32_t m_geosAsked = 0;
    std::uint32_t m_geosRead = 0;
    std::wstring m_lastError;
};
