/*
 * Installs the engine's data into a temporary folder, starts an engine on it with the null video
 * app, and checks the view cube meshes and textures found there. The cube mesh is then copied into
 * a GUI canvas, so that screen positions can be checked against face names. Polygon ids are
 * compared directly with surface numbers, which works only because canvasOf adds one polygon per
 * surface, in surface order, to a fresh canvas.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/World.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"
#include "testing/engine/EngineData.h"

using namespace Unigine;
using Math::vec3;

namespace {

// Every surface name in either mesh must contain one of these, so a compound such as px_pz passes
// too; each token must also occur as a whole name.
const char* const TOKENS[6] = {"px", "py", "pz", "nx", "ny", "nz"};

// A canvas with one polygon per mesh surface, as the view cube builds it.
Ptr<WidgetCanvas> canvasOf(const Mesh& mesh) {
    const auto canvas = WidgetCanvas::create(Gui::get());
    for (int s = 0; s < mesh.getNumSurfaces(); ++s) {
        const int polygon = canvas->addPolygon(0);
        for (int v = 0; v < mesh.getNumVertex(s); ++v) {
            canvas->addPolygonPoint(polygon, mesh.getVertex(v, s));
            canvas->setPolygonTexCoord(polygon, mesh.getTexCoord0(v, s));
        }
        // The points were added in vertex order, so the surface's own indices fit the polygon
        // without an offset.
        for (int i = 0; i < mesh.getNumCIndices(s); ++i)
            canvas->addPolygonIndex(polygon, mesh.getCIndex(i, s));
    }
    return canvas;
}

}  // namespace

TEST(EngineData, InstalledIntoAnEmptyFolderTheEngineStartsWithTheViewCube) {
    const TempDir temp("engine-data");
    const std::filesystem::path folder = temp.path() / "Data";
    std::string output;
    ASSERT_TRUE(installEngineData(folder, output)) << output;
    // Run without a target folder, the installer must fail and print its usage.
    EXPECT_NE(runProgram({ZK_INSTALL_ENGINE_DATA}, temp.path() / "usage.log"), 0);
    EXPECT_NE(fileText(temp.path() / "usage.log").find("usage"), std::string::npos);

    std::vector<std::string> words = {"engine", "-data_path", folder.string(), "-video_app", "null"};
    std::vector<char*> argv;
    // argv points into the strings, so words must not grow or change from here on.
    for (std::string& word : words) argv.push_back(word.data());
    {
        EnginePtr engine(ENGINE_VERSION, nullptr, int(argv.size()), argv.data());
        ASSERT_TRUE(Engine::get()->isInitialized());
        App::get()->update();
        EXPECT_TRUE(World::get()->isLoaded());

        const Ptr<Mesh> cube = Mesh::create("editor/resources/meshes/viewcube.mesh");
        const Ptr<Mesh> arrows = Mesh::create("editor/resources/meshes/viewcube_arrows.mesh");
        ASSERT_GT(cube->getNumSurfaces(), 0);
        ASSERT_GT(arrows->getNumSurfaces(), 0);
        // A set keeps one copy of a name that both meshes use, so the count of 1 below shows that
        // the name occurs, not that it occurs once.
        std::set<std::string> names;
        for (const Ptr<Mesh>& mesh : {cube, arrows})
            for (int s = 0; s < mesh->getNumSurfaces(); ++s) {
                const std::string name = mesh->getSurfaceName(s);
                names.insert(name);
                bool token = false;
                for (const char* t : TOKENS) token = token || name.find(t) != std::string::npos;
                EXPECT_TRUE(token) << name;
            }
        for (const char* t : TOKENS) EXPECT_EQ(names.count(t), 1u) << "a face named " << t;
        for (const char* texture : {"viewcube_untouch_d.png", "viewcube_touch_d.png"})
            EXPECT_TRUE(
                Image::create((std::string("editor/resources/textures/") + texture).c_str())->isLoaded());

        // Seen as the view cube shows it unturned, the top face is under the centre and the
        // bottom one, facing away, is hit nowhere.
        const auto canvas = canvasOf(*cube);
        // Read from the right: the cube moves 3.3 away from the eye, is projected at 40 degrees,
        // grows to 55 pixels per unit with y flipped because screen y runs downward, and lands
        // centred on (40, 30).
        canvas->setTransform(Math::translate(vec3(40, 30, 0)) * Math::scale(vec3(55, -55, 55)) *
                             Math::perspective(40.0f, 1.0f, 0.0f, 100.0f) *
                             Math::translate(vec3(0, 0, -3.3f)));
        EXPECT_EQ(canvas->getPolygonIntersection(40, 30), cube->findSurface("pz"));
        // Every third pixel of the 80 by 60 area is probed, 27 by 20 points.
        for (int y = 0; y < 60; y += 3)
            for (int x = 0; x < 80; x += 3)
                EXPECT_NE(canvas->getPolygonIntersection(x, y), cube->findSurface("nz"));
        EXPECT_EQ(canvas->getPolygonIntersection(40 + 25, 30), cube->findSurface("px_pz"));
    }
}
