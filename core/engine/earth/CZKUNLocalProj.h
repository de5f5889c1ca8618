#pragma once

// The local frame the camera works in near the ground. Geographic positions
// are longitude and latitude in degrees and height in metres (x, y, z).
#include <string>

#include "platform/engine/MathLib.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {

// The projection text picks the frame: empty for metres about the origin in the
// origin's UTM zone (also for points beyond that zone), kLocalProjIdentity for
// the geographic values themselves, any other text for metres about the origin
// in that PROJ.4 projection.
class CZKUNLocalProj {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    CZKUNLocalProj() = default;
    CZKUNLocalProj(const CZKIMPosition& origin, const std::wstring& projection);

    const CZKIMPosition& GetOrigin() const { return m_origin; }
    const std::wstring& GetProjection() const { return m_projection; }

    Unigine::Math::dvec3 GeoToLocal(const Unigine::Math::dvec3& geo) const;
    // The local point (0, 0, 0) gives the origin exactly in the UTM and PROJ.4 frames.
    Unigine::Math::dvec3 LocalToGeo(const Unigine::Math::dvec3& local) const;

private:
    CZKIMPosition m_origin;
    std::wstring m_projection;
};

constexpr const wchar_t* kLocalProjIdentity = L"local proj";

}  // namespace ZKSmartUnigine
