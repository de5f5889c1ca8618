/*
 * Runs the earth inside a started engine, against small worlds written for each test. The worlds
 * carry the node names that SetUpWorld looks for; after loading, the tests move the camera, call
 * UpdateCamera and look at node states, camera and conversions through the engine itself. Expected
 * globe positions come from OnGlobe, which repeats the geometry by hand so that the code under
 * test does not supply its own answers. The globe mesh is saved in SetUp, before a world that
 * names it is loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/earth/CZKUNLocalProj.h"
#include "core/engine/host/director/tests/HostFixture.h"
#include "platform/engine/Base.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "testing/engine/LogCapture.h"

using Unigine::Editor;
using Unigine::Node;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartUnigine::CZKUNEarth;
using ZKSmartUnigine::CZKUNLocalProj;

namespace {

// The class keeps its own constant private, so it is repeated here; the two have to stay equal or
// the heights in OnGlobe no longer match.
constexpr double kEarthRadius = 6371393.0;
// Differs from the class's default of 1000, so a test against this radius passes only if the model
// was really measured.
constexpr double kModelRadius = 500.0;

// The nodes whose absence is reported by name. The sun is not among them, since a world without it
// is skipped silently.
const char* const kWeatherChildren[] = {"weather_player_depend", "weather_sky", "weather_earth", "weather_starsky"};

// A world with the weather script and a weather set-up without the named node;
// the earth makes "objmgr" itself. The globe model is a cylinder of radius 500.
std::string WeatherNodes(const std::string& missing = "", const std::string& globeMesh = "globe.mesh") {
    // A left-out node takes its inner nodes with it: without "weather_sun" there is no
    // "weather_starsky" either.
    const auto node = [&missing](const std::string& type, const std::string& name, const std::string& inner = "") {
        return name == missing ? std::string()
                               : "<node type=\"" + type + "\" name=\"" + name + "\">" + inner + "</node>";
    };
    // Without a mesh the globe is a dummy node, which is found by name but has no extent to
    // measure.
    const std::string globe = globeMesh.empty() ? node("NodeDummy", "weather_earth")
                                                : node("ObjectMeshStatic", "weather_earth",
                                                       "<mesh_name>" + globeMesh + "</mesh_name>");
    // The nesting matters: the star sky is searched under the sun, the other nodes under the
    // layer.
    return "<script builtin=\"weather\"/>" +
           node("NodeLayer", "weathermgr",
                node("NodeDummy", "weather_player_depend") + node("ObjectSky", "weather_sky") + globe +
                    node("LightWorld", "weather_sun",
                         "<light color=\"1 1 1 1\" intensity=\"1\"/>" + node("ObjectSky", "weather_starsky")));
}

class Earth : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The engine has to be running before the mesh is created and saved below.
        StartAndSettle();
        const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        // A cylinder will do for the globe, because only the largest x of its box is read.
        mesh->addCylinderSurface("globe", float(kModelRadius), 10.0f, 1, 16);
        ASSERT_TRUE(mesh->save((DataFolder() + "globe.mesh").c_str()));
    }

    void Load(const std::string& name, const std::string& nodes) {
        WriteWorld(name, nodes);
        // Widens the name character by character, which is right for plain ASCII names.
        m_context->LoadWorld(std::wstring(name.begin(), name.end()));
        Frame();
        Frame();
    }
    // Cast to the class itself to reach what the interface lacks, such as SetSwitchHeight,
    // UpdateCamera and the conversions.
    CZKUNEarth& EarthOf() { return *dynamic_cast<CZKUNEarth*>(m_context->GetEarth()); }
    static Ptr<Unigine::Player> Player() { return Unigine::Game::get()->getPlayer(); }
    // The node has to exist in the loaded world, as the result of the lookup is used directly.
    static bool Enabled(const char* name) { return Editor::get()->getNodeByName(name)->isEnabled() != 0; }
    // The globe-mode world position of a geographic point, by hand.
    static dvec3 OnGlobe(double longitude, double latitude, double height, double radius = kModelRadius) {
        // Metres become model units first: 10000000 metres at radius 500 is about 784.8, so r is
        // 1284.8.
        const double r = height * radius / kEarthRadius + radius;
        // The factor is pi / 180 rounded to single precision, as in the conversions under test.
        // The exact value would move a point at 73.5 degrees by some millionths of a unit, far
        // more than the tolerance of 1e-9.
        const double lambda = longitude * 0.01745329238474369, phi = latitude * 0.01745329238474369;
        return dvec3(r * std::cos(phi) * std::cos(lambda), r * std::cos(phi) * std::sin(lambda), r * std::sin(phi));
    }
    // Looks for a part of a warning, so the rest of its wording is free to change.
    static bool WarnedAbout(const LogCapture& log, const std::string& text) {
        for (const std::string& warning : log.warnings)
            if (warning.find(text) != std::string::npos) return true;
        return false;
    }
};

void ExpectNear(const dvec3& actual, const dvec3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// The values travel as floats; those used here, such as 18.5 and 0.25, are exact in binary, so
// they can be compared without a tolerance.
TEST_F(Earth, WeatherValuesTravelThroughTheWorldScript) {
    Load("weather", WeatherNodes());
    CZKUNEarth& earth = EarthOf();
    ASSERT_TRUE(earth.HasWeather());
    earth.SetTime(18.5);
    earth.SetCloud(0.25);
    earth.SetRain(0.5);
    earth.SetWind(3.0);
    EXPECT_DOUBLE_EQ(earth.GetTime(), 18.5);
    EXPECT_DOUBLE_EQ(earth.GetCloud(), 0.25);
    // Setting the time sends the cloudiness along, so the 0.25 from before has to survive a second
    // call.
    earth.SetTime(6.0);
    EXPECT_DOUBLE_EQ(earth.GetCloud(), 0.25);
    EXPECT_DOUBLE_EQ(earth.GetTime(), 6.0);
    EXPECT_DOUBLE_EQ(earth.GetRain(), 0.5);
    EXPECT_DOUBLE_EQ(earth.GetWind(), 3.0);
    // Asks the script directly, to show that the value lives in the world and not in the earth
    // object.
    EXPECT_DOUBLE_EQ(Unigine::Engine::get()->runWorldFunction(Unigine::Variable("GetCloudkvd")).getFloat(), 0.25);
}

TEST_F(Earth, WorldWithoutACompleteWeatherSetUpIsLoggedAndSkipped) {
    struct Case {
        std::string nodes;
        // Empty: nothing to report, the world simply has no weather.
        std::string warning;
    };
    // Neither a missing layer nor a missing sun is worth a warning.
    std::vector<Case> cases = {{"<script builtin=\"weather\"/>", ""}, {WeatherNodes("weather_sun"), ""}};
    for (const char* child : kWeatherChildren) cases.push_back({WeatherNodes(child), child});
    int world = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        // Each case gets a world name of its own, so no case overwrites the world file of another.
        const std::string name = "partial" + std::to_string(world++);
        WriteWorld(name, c.nodes);
        // Has to be in place before the world is loaded, since the warnings come during the
        // set-up.
        const LogCapture log;
        m_context->LoadWorld(std::wstring(name.begin(), name.end()));
        Frame();
        CZKUNEarth& earth = EarthOf();
        EXPECT_FALSE(earth.HasWeather());
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        if (c.warning.empty())
            EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
        else
            EXPECT_TRUE(WarnedAbout(log, "\"" + c.warning + "\""));

        // The setter reaches the script all the same, yet the getters answer 0.0 without asking
        // it.
        earth.SetTime(9.0);
        EXPECT_EQ(earth.GetTime(), 0.0);
        EXPECT_EQ(earth.GetCloud(), 0.0);
        // Both modes have to stop before the sky nodes, which are null in these worlds.
        earth.SetSkyMode(1);
        earth.SetSkyMode(0);
        // No globe: the conversions run in the local frame, a new projection at once; the
        // camera stays where it is among the scene's objects.
        const dvec3 low(10.0, 20.0, 30.0);
        // A place that differs from the new frame's origin, so that a moved camera would show.
        Player()->setWorldPosition(low);
        const CZKIMPosition origin(116.39, 39.9, 0.0);
        earth.SetLocalProj(origin, L"");
        EXPECT_EQ(Player()->getWorldPosition(), low);
        ExpectNear(earth.CvtGeoToWorld(dvec3(116.39, 39.9, 0.0)), dvec3(0.0, 0.0, 0.0), 1e-6);
        const dvec3 place(116.391, 39.902, 30.0);
        ExpectNear(earth.CvtGeoToWorld(place), CZKUNLocalProj(origin, L"").GeoToLocal(place), 1e-9);
        // The switch returns early without a weather set-up, so no update may move the camera
        // either.
        earth.UpdateCamera();
        EXPECT_EQ(Player()->getWorldPosition(), low);
    }
}

TEST_F(Earth, SetUpPlacesTheCameraHighOverTheGlobe) {
    Load("weather", WeatherNodes());
    CZKUNEarth& earth = EarthOf();
    const dvec3 start = OnGlobe(0.0, 0.0, 10000000.0);
    ExpectNear(Player()->getWorldPosition(), start, 1e-9);
    // Over longitude 0, latitude 0 the camera stands on the positive x axis, and looking at the
    // centre means looking along -x.
    ExpectNear(dvec3(Player()->getViewDirection()), dvec3(-1.0, 0.0, 0.0), 1e-6);
    EXPECT_TRUE(Enabled("weather_earth"));
    EXPECT_TRUE(Enabled("weather_starsky"));
    EXPECT_FALSE(Enabled("weather_sky"));
    EXPECT_FALSE(Enabled("weather_player_depend"));
    EXPECT_FALSE(Enabled("objmgr"));

    // The degree factors are single-precision values: a quarter turn is not quite 90.
    ExpectNear(earth.CvtWorldToGeo(dvec3(0.0, kModelRadius, 0.0)), dvec3(1.5707963267948966 * 57.2957763671875, 0.0, 0.0),
               1e-12);
    // Western and southern, so that both signs are covered.
    const dvec3 geo(-73.5, -41.25, 2500.0);
    ExpectNear(earth.CvtGeoToWorld(geo), OnGlobe(geo.x, geo.y, geo.z), 1e-9);
    // Looser than the line above: the factors to radians and back are each rounded to single
    // precision and do not cancel, which moves 73.5 degrees by about 5e-6.
    ExpectNear(earth.CvtWorldToGeo(earth.CvtGeoToWorld(geo)), geo, 1e-4);

    earth.SetWeatherFollowPlayer(true);
    // Turns the camera away from the view the set-up gave it. It stays high over the globe, so the
    // update changes no frame and still has to turn the sun.
    Player()->setViewDirection(Unigine::Math::vec3(0.0f, 1.0f, -1.0f));
    earth.UpdateCamera();
    const Ptr<Node> sun = Editor::get()->getNodeByName("weather_sun");
    // Comparing the three axes checks the whole rotation, including the roll about the view
    // direction.
    for (int axis = 0; axis < 3; ++axis)
        ExpectNear(dvec3(sun->getWorldDirection(axis)), dvec3(Player()->getWorldDirection(axis)), 1e-5);
}

TEST_F(Earth, GlobeWithoutExtentKeepsTheDefaultRadius) {
    // The empty mesh name makes the globe a dummy node.
    WriteWorld("flat", WeatherNodes("", ""));
    const LogCapture log;
    m_context->LoadWorld(L"flat");
    Frame();
    ASSERT_TRUE(EarthOf().HasWeather());
    EXPECT_TRUE(WarnedAbout(log, "\"weather_earth\" has no extent"));
    // With the default radius the camera stands at about 1569.5 + 1000 = 2569.5 units from the
    // centre.
    ExpectNear(Player()->getWorldPosition(), OnGlobe(0.0, 0.0, 10000000.0, 1000.0), 1e-9);
}

TEST_F(Earth, CameraSwitchesFramesWhenItCrossesTheSwitchHeight) {
    Load("weather", WeatherNodes());
    CZKUNEarth& earth = EarthOf();
    const CZKIMPosition origin(116.3913, 39.9075, 0.0);
    // The boundary lies at 1.2 times the switch height; the controller sets its height + 10000.
    for (const double boundary : {7200.0, 14400.0}) {
        SCOPED_TRACE(boundary);
        earth.SetSwitchHeight(boundary / 1.2);
        earth.SetLocalProj(origin, L"");
        // One metre above the boundary: for 7200 that is 7201 - 6000 = 1201 against 1200, still
        // the globe.
        Player()->setWorldPosition(OnGlobe(origin.GetX(), origin.GetY(), boundary + 1.0));
        // Also applies the projection set above while the camera stays over the globe, so the next
        // update switches because of the height alone.
        earth.UpdateCamera();
        ASSERT_TRUE(Enabled("weather_earth"));

        Player()->setWorldPosition(OnGlobe(origin.GetX(), origin.GetY(), boundary - 1.0));
        earth.UpdateCamera();
        EXPECT_FALSE(Enabled("weather_earth"));
        EXPECT_FALSE(Enabled("weather_starsky"));
        EXPECT_TRUE(Enabled("weather_sky"));
        EXPECT_TRUE(Enabled("weather_player_depend"));
        EXPECT_TRUE(Enabled("objmgr"));
        // The round trip through the globe's single-precision degree factors
        // moves a point by 6e-8 of its longitude and latitude: 0.7 m here.
        ExpectNear(Player()->getWorldPosition(), dvec3(0.0, 0.0, boundary - 1.0), 1.0);
        ExpectNear(dvec3(Player()->getViewDirection()), dvec3(0.0, 0.0, -1.0), 1e-5);
        ExpectNear(earth.CvtGeoToWorld(dvec3(origin.GetX(), origin.GetY(), 5.0)), dvec3(0.0, 0.0, 5.0), 1e-3);

        // The camera now works in the local frame, so its height is given in metres over the
        // origin and not as a globe position.
        Player()->setWorldPosition(dvec3(0.0, 0.0, boundary + 1.0));
        earth.UpdateCamera();
        EXPECT_TRUE(Enabled("weather_earth"));
        EXPECT_TRUE(Enabled("weather_starsky"));
        EXPECT_FALSE(Enabled("weather_sky"));
        EXPECT_FALSE(Enabled("objmgr"));
        // A decimetre in globe units.
        ExpectNear(Player()->getWorldPosition(), OnGlobe(origin.GetX(), origin.GetY(), boundary + 1.0), 1e-5);
    }
}

TEST_F(Earth, SkyModeSwitchesTheSkyNearTheGround) {
    Load("weather", WeatherNodes());
    CZKUNEarth& earth = EarthOf();
    earth.SetLocalProj(CZKIMPosition(116.3913, 39.9075, 0.0), L"");
    // A height of 100 metres is well below the boundary; the set-up leaves the camera over the
    // globe, where the day sky is off.
    Player()->setWorldPosition(OnGlobe(116.3913, 39.9075, 100.0));
    earth.UpdateCamera();
    struct Case {
        int mode;
        bool sky;
    };
    // Starts with the dark mode because the day sky is already on, so each step shows a change.
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{2, false}}) {
        earth.SetSkyMode(c.mode);
        EXPECT_EQ(Enabled("weather_sky"), c.sky) << c.mode;
        EXPECT_EQ(Enabled("weather_player_depend"), c.sky) << c.mode;
    }
}

TEST_F(Earth, SkyModesSetTheAmbientLightWithOrWithoutWeather) {
    using Unigine::Math::vec4;
    Unigine::Render* render = Unigine::Render::get();
    // The starting colour differs from day and dark in each component, so an untouched preset can
    // be told from one that was set.
    const vec4 day(1.0f, 1.0f, 1.0f, 0.3137255f), dark(0.0f, 0.0f, 0.0f, 1.0f), before(0.2f, 0.3f, 0.4f, 0.5f);
    struct Case {
        int mode;
        float intensity;
        vec4 color;
    };
    // Modes other than 0 and 1 leave the presets as they were.
    const Case cases[] = {{2, 0.75f, before}, {1, 0.0f, dark}, {7, 0.0f, dark}, {0, 0.1131465f, day}};
    for (const bool weather : {false, true}) {
        SCOPED_TRACE(weather);
        Load(weather ? "weather" : "plain", weather ? WeatherNodes() : "");
        ASSERT_EQ(EarthOf().HasWeather(), weather);
        // Put back for each world, since the first round ends in mode 0 and would leave the day
        // values behind.
        render->getEnvironmentPreset(1)->setIntensity(0.75f);
        render->getEnvironmentPreset(0)->setColor(before);
        // The order matters: mode 2 meets the starting values and mode 7 those of the dark mode,
        // and both have to leave them alone.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            EarthOf().SetSkyMode(c.mode);
            EXPECT_EQ(render->getEnvironmentPreset(1)->getIntensity(), c.intensity);
            const vec4 color = render->getEnvironmentPreset(0)->getColor();
            for (int i = 0; i < 4; ++i) EXPECT_EQ(color[i], c.color[i]);
        }
    }
}
