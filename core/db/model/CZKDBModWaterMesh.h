#pragma once

// A water surface: flat water from a closed outline kept with the object
// ("polygonInfo"), or, without an outline, the triangles of a glTF file of
// the project's resources; either way drawn with the water base material.
#include <memory>
#include <mutex>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "platform/geomodel/CZKIMPolyline.h"

namespace ZKSmartDB {

// The outline is guarded, so the editing thread may set it while a
// preparation reads it.
class CZKDBModWaterMesh : public CZKDBMod
{
public:
    using CZKIMPolyline = ZKIM::GeometryPrimitiveResource::CZKIMPolyline;

    CZKDBModWaterMesh();
    ~CZKDBModWaterMesh() override;

    std::wstring GetType() const override;
    // An outline of 3 or more points wins over the data path.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    // "polygonInfo" only for an outline with points.
    bool SaveForwardInfo(Json& root, Json& properties) const override;

    // Copies the outline, replaces the border by its points and z range, reports.
    void SetPolygon(const CZKIMPolyline& outline);
    CZKIMPolyline GetPolygon() const;

private:
    pplx::task<std::wstring> showFile(const std::shared_ptr<SZKDBShowInfo>& info,
                                      const ZKSmartPyramid::SZKTLSurfaceIndex& key);

    mutable std::mutex m_mutex;
    CZKIMPolyline m_outline;
};

}  // namespace ZKSmartDB
