/*
 * Moves the camera between two world frames, a scaled globe model high up and the local projection
 * near the ground, and passes weather values through to the world's script. SetUpWorld keeps the
 * nodes it finds only as a complete set, so a set m_weather means the other node pointers can be
 * used. UpdateCamera turns the camera's place into geographic values in the current frame and
 * hands them to SwitchNearGlobe. That method changes the frame flag, the applied projection, the
 * camera and the visible nodes in one go, because the public conversions read the flag and the
 * projection.
 */
#include "core/engine/earth/CZKUNEarth.h"

#include <cmath>

#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/SmallMath.h"
#include "platform/engine/Base.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

using Unigine::Editor;
using Unigine::Engine;
using Unigine::Log;
using Unigine::Node;
using Unigine::Ptr;
using Unigine::Variable;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using Unigine::Math::vec4;

namespace ZKSmartUnigine {

namespace {

constexpr int kDaySky = 0;
constexpr int kDarkSky = 1;
// The day sky's ambient light: preset 1 gives the intensity, preset 0 the colour.
constexpr float kDayAmbientIntensity = 0.1131465f;
const vec4 kDayAmbientColor(1.0f, 1.0f, 1.0f, 0.3137255f);
// The camera's first place: over longitude 0, latitude 0, ten thousand kilometres up.
const dvec3 kStartOverGlobe(0.0, 0.0, 10000000.0);

// The child as a T, or a warning naming what the weather set-up lacks.
template <class T>
Ptr<T> requireChild(const char* name, const Ptr<Node>& parent) {
    // A child of another type fails the cast and ends in the same warning as an absent one.
    Ptr<T> child = FindChildNode(name, parent).template dynamicAs<T>();
    if (!child)
        Log::warning("CZKUNEarth::SetUpWorld(): the weather set-up has no \"%s\" of its kind, the world has no "
                     "weather\n",
                     name);
    return child;
}

void setEnabled(const Ptr<Node>& node, bool enabled) {
    node->setEnabled(enabled ? 1 : 0);
}

// Weather values travel as floats.
void runWeather(const char* function, double a0) {
    Engine::get()->runWorldFunction(Variable(function), Variable(float(a0)));
}

void runWeather(const char* function, double a0, double a1) {
    Engine::get()->runWorldFunction(Variable(function), Variable(float(a0)), Variable(float(a1)));
}

double readWeather(const char* function) {
    return Engine::get()->runWorldFunction(Variable(function)).getFloat();
}

}  // namespace

bool CZKUNEarth::HasWeather() {
    return bool(m_weather);
}

void CZKUNEarth::SetTime(double time) {
    // The script function takes the cloudiness as well, so the present one is read back and sent
    // along: with cloud 0.25, SetTime(6.0) sends 6.0 and 0.25. Without a weather set-up the second
    // value is 0.0.
    runWeather("SetTimekvd", time, GetCloud());
}

void CZKUNEarth::SetCloud(double cloudiness) {
    // The time goes first here too, read back so that a change of cloud leaves it alone.
    runWeather("SetCloudkvd", GetTime(), cloudiness);
}

void CZKUNEarth::SetRain(double rain) {
    runWeather("SetRainkvd", rain);
}

void CZKUNEarth::SetWind(double wind) {
    runWeather("SetWindkvd", wind);
}

double CZKUNEarth::GetTime() {
    return HasWeather() ? readWeather("GetTimekvd") : 0.0;
}

double CZKUNEarth::GetCloud() {
    return HasWeather() ? readWeather("GetCloudkvd") : 0.0;
}

double CZKUNEarth::GetRain() {
    return HasWeather() ? readWeather("GetRainkvd") : 0.0;
}

double CZKUNEarth::GetWind() {
    return HasWeather() ? readWeather("GetWindkvd") : 0.0;
}

void CZKUNEarth::SetSkyMode(int mode) {
    m_skyMode = mode;
    if (mode == kDaySky || mode == kDarkSky) {
        Unigine::Render* render = Unigine::Render::get();
        const bool day = mode == kDaySky;
        render->getEnvironmentPreset(1)->setIntensity(day ? kDayAmbientIntensity : 0.0f);
        render->getEnvironmentPreset(0)->setColor(day ? kDayAmbientColor : vec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // The ambient light above belongs to the renderer and is set in any world; the nodes below
    // exist only with a weather set-up.
    if (!HasWeather()) return;
    setEnabled(m_sky, mode == kDaySky);
    setEnabled(m_playerDepend, mode == kDaySky);
}

void CZKUNEarth::SetWeatherFollowPlayer(bool follow) {
    m_followPlayer = follow;
}

// Clearing m_weather makes HasWeather() false and sends the conversions to the local frame. Radius
// and scale are restored as a pair, since their product has to stay the earth's radius.
void CZKUNEarth::Reset() {
    m_weather = m_playerDepend = m_globe = {};
    m_sky = m_starSky = {};
    m_sun = {};
    m_globeRadius = kGlobeRadius;
    m_globeScale = kEarthRadius / kGlobeRadius;
    m_near = false;
    m_projChanged = false;
    m_requestedOrigin = CZKIMPosition();
    m_requestedProj.clear();
    m_appliedProj = CZKUNLocalProj();
}

bool CZKUNEarth::SetUpWorld() {
    // A world without the layer or without its sun counts as one without weather and gives false
    // with no warning.
    const Ptr<Node> layer = Unigine::NodeLayer::cast(Editor::get()->getNodeByName("weathermgr"));
    if (!layer) return false;
    const Ptr<Unigine::LightWorld> sun = Unigine::LightWorld::cast(FindChildNode("weather_sun", layer));
    if (!sun) return false;
    m_playerDepend = requireChild<Node>("weather_player_depend", layer);
    m_sky = requireChild<Unigine::ObjectSky>("weather_sky", layer);
    m_globe = requireChild<Node>("weather_earth", layer);
    // Looked up under the sun, not under the layer.
    m_starSky = requireChild<Unigine::ObjectSky>("weather_starsky", sun);
    // Tested after the four lookups, so that one load reports each missing node; Reset() then
    // drops those that were found.
    if (!m_playerDepend || !m_sky || !m_globe || !m_starSky) {
        Reset();
        return false;
    }
    // Set before the switch below, which does nothing while HasWeather() is false.
    m_weather = layer;
    m_sun = sun;
    // Has to come before the camera is placed, as its position is worked out from the globe's
    // radius.
    MeasureGlobe();
    // Forced, because m_near may already be false, and the switch would then see no change and
    // leave the camera and the nodes as they are.
    SwitchNearGlobe(kStartOverGlobe, true);
    return true;
}

void CZKUNEarth::MeasureGlobe() {
    const Unigine::Math::BoundBox box = m_globe->getBoundBox();
    // The largest x serves as the radius, so the model has to be centred on its own origin.
    const double radius = box.isValid() ? double(box.getMax().x) : 0.0;
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        Log::warning("CZKUNEarth::SetUpWorld(): \"weather_earth\" has no extent, the globe keeps radius %g\n",
                     m_globeRadius);
        return;
    }
    m_globeRadius = radius;
    // Metres per world unit: a model of radius 500 gives 6371393 / 500 = 12742.786.
    m_globeScale = kEarthRadius / radius;
}

void CZKUNEarth::UpdateCamera() {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    // The position is converted with the frame and projection still in force, before the switch
    // replaces them.
    if (player) SwitchNearGlobe(CvtWorldToGeo(player->getWorldPosition()), false);
}

void CZKUNEarth::SetSwitchHeight(double height) {
    m_switchHeight = height;
}

void CZKUNEarth::SetLocalProj(const CZKIMPosition& origin, const std::wstring& projection) {
    m_requestedOrigin = origin;
    m_requestedProj = projection;
    // Without a globe the camera always works in the local frame: a new one
    // applies at once and, as the scene's objects, the camera stays where it is.
    if (!HasWeather()) {
        m_appliedProj = CZKUNLocalProj(origin, projection);
        return;
    }
    // Only marked here: the camera's coordinates still belong to the old projection and have to be
    // converted through it before the new one is applied.
    m_projChanged = true;
}

dvec3 CZKUNEarth::CvtWorldToGeo(const dvec3& world) {
    return InLocalFrame() ? m_appliedProj.LocalToGeo(world) : CvtGlobeWorldToGeo(world);
}

dvec3 CZKUNEarth::CvtGeoToWorld(const dvec3& geo) {
    return InLocalFrame() ? m_appliedProj.GeoToLocal(geo) : CvtGeoToGlobeWorld(geo);
}

bool CZKUNEarth::InLocalFrame() const {
    // m_near stays false without a weather set-up, so the second test is what selects the local
    // frame there.
    return m_near || !m_weather;
}

void CZKUNEarth::SwitchNearGlobe(const dvec3& geo, bool force) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!HasWeather() || !player) return;
    const bool near = IsNear(geo);
    // Stands before the early return so that the sun follows the camera at each update over the
    // globe, not only when the frame changes.
    if (!near && m_followPlayer) m_sun->setWorldRotation(player->getWorldRotation());
    if (near == m_near && !m_projChanged && !force) return;

    m_near = near;
    // The caller has already worked out geo with the old projection, so replacing it here loses
    // nothing.
    m_appliedProj = CZKUNLocalProj(m_requestedOrigin, m_requestedProj);
    m_projChanged = false;
    if (near) {
        // The camera keeps its geographic place but looks straight down afterwards, also when only
        // the projection changed.
        player->setWorldPosition(m_appliedProj.GeoToLocal(geo));
        player->setViewDirection(vec3(0.0f, 0.0f, -1.0f));
    } else {
        const dvec3 position = CvtGeoToGlobeWorld(geo);
        player->setWorldPosition(position);
        // The globe's centre is the world origin, so the negated position looks at it: over
        // longitude 0, latitude 0 that is (-1, 0, 0).
        player->setViewDirection(vec3(-Unigine::Math::normalize(position)));
    }
    ApplyGlobeMode(!near);
}

bool CZKUNEarth::IsNear(const dvec3& geo) const {
    // With a switch height of 6000, a height of 7199 gives 1199 against 1200 and is near; 7201
    // gives 1201 and belongs to the globe.
    return geo.z - m_switchHeight <= 0.2 * m_switchHeight;
}

void CZKUNEarth::ApplyGlobeMode(bool globe) {
    if (!HasWeather()) return;
    const bool daySky = !globe && m_skyMode == kDaySky;
    setEnabled(m_playerDepend, daySky);
    setEnabled(m_sky, daySky);
    setEnabled(m_globe, globe);
    setEnabled(m_starSky, globe);
    // "objmgr" holds the scene's objects; made here when absent, so that objects
    // added later start hidden over the globe too.
    setEnabled(GetObjMgrNode(), !globe);
}

dvec3 CZKUNEarth::CvtGlobeWorldToGeo(const dvec3& world) const {
    const dvec3 angles = CvtDirectionToAngles(world);
    // The z of the angles is the distance from the globe's centre in world units. With radius 1000
    // and scale 6371.393, a distance of 1001 is a height of 6371.393 metres.
    return dvec3(angles.x, angles.y, (angles.z - m_globeRadius) * m_globeScale);
}

dvec3 CZKUNEarth::CvtGeoToGlobeWorld(const dvec3& geo) const {
    // The height is brought to world units before the radius is added: 10000000 metres over a
    // globe of radius 500 is about 784.8 units, a distance of 1284.8 from the centre.
    return CvtAnglesToDirection(dvec3(geo.x, geo.y, geo.z / m_globeScale + m_globeRadius));
}

}  // namespace ZKSmartUnigine
