/*
 * Starts GDAL once for the process and hands out the operations that the tool library calls
 * through one exported C function. The constructor sets up data folder, drivers and error
 * handling; after that the methods keep no state of their own and pass their arguments on to the
 * raster, reference system, PROJ, shapefile and terrain code. Results that are objects come back
 * as unique_ptr, so the caller owns them, while the operations object itself stays with the
 * library.
 */
#include "core/tool/gis/gdal/GdalOperations.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>

#include "core/tool/gis/gdal/DemConversion.h"
#include "core/tool/gis/gdal/GdalCrs.h"
#include "core/tool/gis/gdal/GdalMessages.h"
#include "core/tool/gis/gdal/GdalRaster.h"
#include "core/tool/gis/gdal/ProjTransform.h"
#include "core/tool/gis/gdal/ShapefileReader.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

GdalOperations::GdalOperations()
{
    // CPLGetConfigOption also looks at the environment, so a GDAL_DATA set by the user or the
    // system wins over the folder beside the program.
    if (CPLGetConfigOption("GDAL_DATA", nullptr) == nullptr) {
        const std::wstring dataDir = CZKTLFileTool::GetModPath() + L"gdal-data";
        if (CZKTLFileTool::IsDirExist(dataDir))
            CPLSetConfigOption("GDAL_DATA", CZKTLStrTool::CvtWStrToUtf8(dataDir).c_str());
    }
    // Raster and vector opens find a driver only after this call, and so does the lookup of "MEM"
    // and "JPEG" by name in GdalRaster.
    GDALAllRegister();
    // No library prints: messages go to the GdalMessages of the calling thread, or nowhere.
    CPLSetErrorHandler(CPLQuietErrorHandler);
}

std::unique_ptr<IZKTLGdalRaster> GdalOperations::OpenRaster(const std::wstring& path)
{
    return GdalRaster::Open(path);
}

std::unique_ptr<IZKTLGdalRaster> GdalOperations::CreateRaster(int width, int height, int bands)
{
    return GdalRaster::Create(width, height, bands);
}

bool GdalOperations::ResampleGrid(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
                                  std::vector<float>& out)
{
    return GdalRaster::ResampleGrid(grid, width, height, outWidth, outHeight, out);
}

std::unique_ptr<IZKTLGdalCrs> GdalOperations::ImportEpsg(int code)
{
    return GdalCrs::FromEpsg(code);
}

std::unique_ptr<IZKTLGdalCrs> GdalOperations::ImportWkt(const std::string& wkt)
{
    return GdalCrs::FromWkt(wkt);
}

std::unique_ptr<IZKTLGdalCoordTransform> GdalOperations::CreateTransform(const IZKTLGdalCrs& source,
                                                                         const IZKTLGdalCrs& destination)
{
    return GdalCrs::Transform(source, destination);
}

bool GdalOperations::CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4)
{
    // The namespace qualifier is needed: unqualified, the name would find this member first and
    // the call would recurse without end. The same holds for CvtProj4ToWkt and ReadShapefile
    // below.
    return ZKSmartTool::CvtWktToProj4(wkt, proj4);
}

bool GdalOperations::CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt)
{
    return ZKSmartTool::CvtProj4ToWkt(proj4, wkt);
}

std::unique_ptr<IZKTLProjTransform> GdalOperations::CreateProjTransform()
{
    return std::make_unique<ProjTransform>();
}

bool GdalOperations::ReadShapefile(const std::wstring& path, const SZKTLShpSettings& settings, std::wstring& fromProj,
                                   std::vector<ZKSmartZkg::SZKLGZkgComp>& comps)
{
    return ZKSmartTool::ReadShapefile(path, settings, fromProj, comps);
}

bool GdalOperations::CvtDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call,
                                std::string& failure)
{
    return ConvertDemFile(demPath, folder, call, failure);
}

std::unique_ptr<IZKTLGdalMessages> GdalOperations::TakeMessages()
{
    return std::make_unique<GdalMessages>();
}

}  // namespace ZKSmartTool

extern "C" {

// The name must stay equal to the text in kGdalOperationsEntry, and C linkage keeps it unmangled
// so that it can be looked up by that text.
__attribute__((visibility("default"))) ZKSmartTool::IZKTLGdal* ZKSmartToolGdalOperations()
{
    // A local static is constructed by the first call, and other threads calling meanwhile wait
    // until the constructor has finished. Callers must not delete the pointer.
    static ZKSmartTool::GdalOperations operations;
    return &operations;
}

}
