#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartTool {

// Reads the first layer of an ESRI shapefile into components: footprints with
// a height become prisms, other footprints outlines, lines polylines; every
// field is kept in the component's properties. Coordinates go to the native
// model in millimetres, optionally reprojected into a target PROJ.4 system
// (the source system coming from the ".prj" file) and moved by a centre point.
class CZKTLShpDeal
{
public:
    CZKTLShpDeal();
    ~CZKTLShpDeal();
    CZKTLShpDeal(const CZKTLShpDeal&) = delete;
    CZKTLShpDeal& operator=(const CZKTLShpDeal&) = delete;

    // The field with the height of a footprint, in metres.
    void SetHeightFeatureName(const std::wstring& name);
    // The field with the height of a footprint's base.
    void SetUnderFeatureName(const std::wstring& name);
    // The field with a number of floors, each `floorHeight` metres tall.
    void SetFloorFeatureName(const std::wstring& name, double floorHeight);
    // The field with "red,green,blue[,alpha]".
    void SetClrFeatureName(const std::wstring& name);
    void SetToProj(const std::wstring& proj4);
    // Subtracted from every reprojected point.
    void SetToProjCenterPt(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre);

    // Appends a component per usable feature. False when the file does not open
    // or has no layer, or when a target projection is set and the ".prj" file
    // beside the shapefile cannot be read or the projection cannot be made; also
    // when the GDAL library cannot be loaded (GdalLibrary gives the reason).
    bool LoadShp(const std::wstring& path);

    const std::vector<ZKSmartZkg::SZKLGZkgComp>& GetCompList() const;
    // PROJ.4 text of the ".prj" file, once read.
    const std::wstring& GetFromProj() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

}  // namespace ZKSmartTool
