#pragma once

// A sphere at a point of the scene that measures how much of the sky is open
// above that point (the daylighting rate) and shows the rendered visibility
// map on its surface. It has no JSON form and is never stored.
#include <memory>
#include <mutex>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB {

class CZKDBModDomeScreen : public CZKDBMod
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    CZKDBModDomeScreen();
    ~CZKDBModDomeScreen() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // Binds the light map to the materials that name it; false then.
    bool OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description) override;

    // Renders the light map from the point (engine thread), stores the rate
    // and a square border of the sphere, and reports the change.
    void IniteDome(const CZKIMPosition& centre, float radius);
    // 0 before the first IniteDome.
    double GetDaylightingRate() const;

private:
    float RendLightMap(ZKSmartUnigine::CZKUNImage& image, CZKIMPosition position, float farDistance);
    static void IniteMatrial(ZKSmartPyramid::SZKTLMat& mat);

    // Centre and radius are read by preparations on worker threads.
    mutable std::mutex m_mutex;
    float m_radius = 0.0f;
    CZKIMPosition m_centre;
    double m_rate = 0.0;
};

}  // namespace ZKSmartDB
