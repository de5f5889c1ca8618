#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/gis/gdal/api/IZKTLGdalCrs.h"
#include "core/tool/gis/gdal/api/IZKTLGdalRaster.h"
#include "core/tool/gis/gdal/api/IZKTLProjTransform.h"
#include "core/tool/gis/gdal/api/SZKTLShpSettings.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartTool {

class IZKTLCesiumTerCall;

// GDAL's and PROJ's messages on the calling thread while the object lives.
class IZKTLGdalMessages
{
public:
    virtual ~IZKTLGdalMessages() = default;

    // "GDAL: <text>" of the last failure, empty while there was none.
    virtual const std::string& LastFailure() const = 0;
};

// The operations of the GDAL library (ZKSmartToolGdal), which the tool
// library loads at the first operation that needs GDAL or PROJ, through the
// entry kGdalOperationsEntry. GDAL is started before the entry answers; the
// operations are safe from any thread, the objects they make one thread at a
// time each.
class IZKTLGdal
{
public:
    // A raster file opened read-only; null when GDAL cannot open it.
    virtual std::unique_ptr<IZKTLGdalRaster> OpenRaster(const std::wstring& path) = 0;
    // A width x height canvas of `bands` byte bands in memory, zero; null for
    // an empty size or when it cannot be made.
    virtual std::unique_ptr<IZKTLGdalRaster> CreateRaster(int width, int height, int bands) = 0;
    // A width x height grid of floats resampled to outWidth x outHeight.
    virtual bool ResampleGrid(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
                              std::vector<float>& out) = 0;

    // Null when GDAL does not know the code or cannot read the text (WKT, also
    // in ESRI's dialect).
    virtual std::unique_ptr<IZKTLGdalCrs> ImportEpsg(int code) = 0;
    virtual std::unique_ptr<IZKTLGdalCrs> ImportWkt(const std::string& wkt) = 0;
    // Of two systems this library made; null when GDAL cannot make it.
    virtual std::unique_ptr<IZKTLGdalCoordTransform> CreateTransform(const IZKTLGdalCrs& source,
                                                                     const IZKTLGdalCrs& destination) = 0;
    virtual bool CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4) = 0;
    virtual bool CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt) = 0;

    virtual std::unique_ptr<IZKTLProjTransform> CreateProjTransform() = 0;

    // CZKTLShpDeal::LoadShp: reads the ".prj" file beside the shapefile into
    // `fromProj` when a target is set and `fromProj` is empty, and appends the
    // components of the file's first layer.
    virtual bool ReadShapefile(const std::wstring& path, const SZKTLShpSettings& settings, std::wstring& fromProj,
                               std::vector<ZKSmartZkg::SZKLGZkgComp>& comps) = 0;

    // IZKTLCesiumTerMgr::CvtDemFile; false, with the reason in `failure`, when
    // no terrain was written.
    virtual bool CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call,
                            std::string& failure) = 0;

    virtual std::unique_ptr<IZKTLGdalMessages> TakeMessages() = 0;

protected:
    ~IZKTLGdal() = default;
};

// The library's entry, a C function: its operations, which live as long as the process.
constexpr const char* kGdalOperationsEntry = "ZKSmartToolGdalOperations";
using GdalOperationsFunction = IZKTLGdal* (*)();

}  // namespace ZKSmartTool
