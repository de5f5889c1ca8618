#pragma once

#include <string>
#include <vector>

#include "core/tool/gis/terrain/CesiumTerRange.h"
#include "core/tool/gis/terrain/CesiumTilingScheme.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"

namespace ZKSmartTool {

// Owns a quantized-mesh terrain: available ranges per level, root nodes and the
// geographic extent. The builds work on a job of their own and leave these
// fields unchanged. The DEM and WMTS builds need the GDAL library (GdalLibrary),
// loaded by the first of them; the other operations do not load it.
class CZKTLCesiumTerMgr : public IZKTLCesiumTerMgr
{
public:
    // Layer name of the WMTS elevation service unless the caller sets another.
    static constexpr const wchar_t* kDefaultWmtsDemLayer = L"tile:hs_dem";

    CZKTLCesiumTerMgr();
    ~CZKTLCesiumTerMgr() override;
    CZKTLCesiumTerMgr(const CZKTLCesiumTerMgr&) = delete;
    CZKTLCesiumTerMgr& operator=(const CZKTLCesiumTerMgr&) = delete;

    // A later successful initialisation replaces the ranges, roots and extent of
    // an earlier one; the earlier nodes are deleted.
    bool LoadLayerJson(const std::wstring& path) override;
    bool InitByBox(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                   const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum) override;
    std::vector<IZKTLCesiumTer*>& GetRootTerAry() override;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition GetCenterPt() override;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetBox() override;
    double GetExtentWidth() override;
    double GetExtentHeight() override;
    bool CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call) override;
    bool CreateFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call) override;
    // False, without "layer.json", when no tile could be built.
    bool CvtWmtsDem(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                    const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum, const std::wstring& baseUri,
                    const std::wstring& folder, IZKTLCesiumTerCall* call) override;

    void SetWmtsDemLayer(const std::wstring& layer) { m_wmtsDemLayer = layer; }
    // Why the last initialisation or build returned false, where known.
    const std::string& GetLastError() const { return m_lastError; }
    // GDAL's last failure message during the last call ("GDAL: ..."), also after a success.
    const std::string& GetLastGdalFailure() const { return m_lastGdalFailure; }

    const GeographicTilingScheme& GetGeographicScheme() const { return m_geographicScheme; }
    const WebMercatorTilingScheme& GetWebMercatorScheme() const { return m_webMercatorScheme; }
    int GetAvailableLevelCount() const { return static_cast<int>(m_ranges.size()); }
    const SZKTLCesiumTerRanges& GetAvailableRanges(int level) const { return m_ranges[level]; }

private:
    // Runs `work`; an exception it throws becomes false, its text the last error.
    template <typename Work>
    bool Guarded(Work&& work);
    // Runs `work` with the GDAL library's operations as Guarded does; the last
    // error of a failure is followed by GDAL's last failure message of the call.
    // False, with the reason, when the library cannot be loaded.
    template <typename Work>
    bool GuardedWithGdal(Work&& work);
    bool Fail(std::string reason);
    bool LoadLayer(const std::wstring& path);
    bool InitBox(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                 const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum);
    bool BuildFlatTerrain(const std::wstring& folder, IZKTLCesiumTerCall* call);
    bool ConvertWmtsDem(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum, const std::wstring& baseUri,
                        const std::wstring& folder, IZKTLCesiumTerCall* call);
    void ResetRanges(std::vector<SZKTLCesiumTerRanges> ranges);
    void ReleaseRoots();

    GeographicTilingScheme m_geographicScheme;
    WebMercatorTilingScheme m_webMercatorScheme;
    std::vector<SZKTLCesiumTerRanges> m_ranges;
    std::vector<IZKTLCesiumTer*> m_roots;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition m_center;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox m_box;
    double m_extentWidth = 0.0;
    double m_extentHeight = 0.0;
    std::wstring m_wmtsDemLayer = kDefaultWmtsDemLayer;
    std::string m_lastError;
    std::string m_lastGdalFailure;
};

}  // namespace ZKSmartTool
