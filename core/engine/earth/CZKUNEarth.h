#pragma once

#include <string>

#include "core/engine/earth/CZKUNLocalProj.h"
#include "core/engine/earth/IZKUNEarth.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Node.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

// The globe, the weather and the camera's two frames. Near the ground (up to
// 1.2 times the switch height) the camera works in the local projection's
// frame over the scene; above it, over a globe model of the world's weather
// set-up, scaled to the earth's radius. Without a weather set-up there is no
// globe: the camera stays in the local projection's frame, where the scene's
// objects are, at any height. Engine thread only.
class CZKUNEarth : public IZKUNEarth {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    bool HasWeather() override;
    void SetTime(double time) override;
    void SetCloud(double cloudiness) override;
    void SetRain(double rain) override;
    void SetWind(double wind) override;
    double GetTime() override;
    double GetCloud() override;
    double GetRain() override;
    double GetWind() override;
    void SetSkyMode(int mode) override;
    void SetWeatherFollowPlayer(bool follow) override;

    // Drops the world's nodes, the globe size and the projection; the sky mode,
    // the switch height and the follow flag stay.
    void Reset();
    // Finds the weather set-up of the loaded world and places the camera over
    // the globe. A set-up missing one of its nodes is logged and left unused.
    bool SetUpWorld();
    // Switches frames when the current player crossed the switch height or the
    // local projection changed.
    void UpdateCamera();
    void SetSwitchHeight(double height);
    // Takes effect at the next camera update, which re-places the camera; at
    // once without a weather set-up, leaving the camera where it is.
    void SetLocalProj(const CZKIMPosition& origin, const std::wstring& projection);
    Unigine::Math::dvec3 CvtWorldToGeo(const Unigine::Math::dvec3& world);
    Unigine::Math::dvec3 CvtGeoToWorld(const Unigine::Math::dvec3& geo);

private:
    // Metres; the globe model's radius in world units until a world says otherwise.
    static constexpr double kEarthRadius = 6371393.0;
    static constexpr double kGlobeRadius = 1000.0;

    void SwitchNearGlobe(const Unigine::Math::dvec3& geo, bool force);
    bool IsNear(const Unigine::Math::dvec3& geo) const;
    // Conversions through the local projection, not the globe.
    bool InLocalFrame() const;
    void ApplyGlobeMode(bool globe);
    Unigine::Math::dvec3 CvtGlobeWorldToGeo(const Unigine::Math::dvec3& world) const;
    Unigine::Math::dvec3 CvtGeoToGlobeWorld(const Unigine::Math::dvec3& geo) const;
    // Keeps the globe size when the model's box gives no usable radius.
    void MeasureGlobe();

    Unigine::Ptr<Unigine::Node> m_weather;
    Unigine::Ptr<Unigine::Node> m_playerDepend;
    Unigine::Ptr<Unigine::ObjectSky> m_sky;
    Unigine::Ptr<Unigine::LightWorld> m_sun;
    Unigine::Ptr<Unigine::Node> m_globe;
    Unigine::Ptr<Unigine::ObjectSky> m_starSky;
    int m_skyMode = 0;
    double m_switchHeight = 6000.0;
    double m_globeRadius = kGlobeRadius;
    double m_globeScale = kEarthRadius / kGlobeRadius;
    bool m_near = false;
    bool m_projChanged = false;
    CZKIMPosition m_requestedOrigin;
    std::wstring m_requestedProj;
    CZKUNLocalProj m_appliedProj;
    bool m_followPlayer = false;
};

}  // namespace ZKSmartUnigine
