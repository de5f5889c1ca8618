#pragma once

#include "core/tool/gis/gdal/api/IZKTLGdal.h"

namespace ZKSmartTool {

// The library's operations. Made once, by the entry's first call, it starts
// GDAL: GDAL_DATA, when unset, points at the "gdal-data" folder beside the
// program if there is one, else GDAL keeps the system's data; the drivers are
// registered; GDAL's and PROJ's messages are dropped unless a GdalMessages
// takes them.
class GdalOperations final : public IZKTLGdal
{
public:
    GdalOperations();
    GdalOperations(const GdalOperations&) = delete;
    GdalOperations& operator=(const GdalOperations&) = delete;

    std::unique_ptr<IZKTLGdalRaster> OpenRaster(const std::wstring& path) override;
    std::unique_ptr<IZKTLGdalRaster> CreateRaster(int width, int height, int bands) override;
    bool ResampleGrid(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
                      std::vector<float>& out) override;
    std::unique_ptr<IZKTLGdalCrs> ImportEpsg(int code) override;
    std::unique_ptr<IZKTLGdalCrs> ImportWkt(const std::string& wkt) override;
    std::unique_ptr<IZKTLGdalCoordTransform> CreateTransform(const IZKTLGdalCrs& source,
                                                             const IZKTLGdalCrs& destination) override;
    bool CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4) override;
    bool CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt) override;
    std::unique_ptr<IZKTLProjTransform> CreateProjTransform() override;
    bool ReadShapefile(const std::wstring& path, const SZKTLShpSettings& settings, std::wstring& fromProj,
                       std::vector<ZKSmartZkg::SZKLGZkgComp>& comps) override;
    bool CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call,
                    std::string& failure) override;
    std::unique_ptr<IZKTLGdalMessages> TakeMessages() override;
};

}  // namespace ZKSmartTool
