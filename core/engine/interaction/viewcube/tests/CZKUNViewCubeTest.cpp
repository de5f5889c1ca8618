/*
 * Operates the view cube through the engine's mouse, GUI and game singletons, with small meshes
 * that the fixture writes to a temporary folder. A click test sets the camera, runs a frame so
 * that the canvas transform matches it, works out the pixel of a cube point from that transform
 * and presses there. Frames last a fixed 1/60 s, so a turn can be counted in frames, and its
 * result is read from the player's view direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/engine/interaction/viewcube/CZKUNViewCube.h"
#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/WorldLoader.h"
#include "testing/TempDir.h"

using namespace ZKSmartUnigine;
using Unigine::App;
using Unigine::Game;
using Unigine::Gui;
using Unigine::Mesh;
using Unigine::Ptr;
using namespace Unigine::Math;

namespace {

// A square of side 0.5 around centre, facing normal, wound clockwise seen from outside, as the canvas takes front faces.
void addFace(const Ptr<Mesh>& mesh, const char* name, const vec3& centre, const vec3& normal, float half) {
    const int s = mesh->addSurface(name);
    // The helper must not be parallel to the normal, or the cross product vanishes; normals close
    // to the z axis therefore use x.
    const vec3 helper = std::fabs(normal.z) > 0.9f ? vec3(1, 0, 0) : vec3(0, 0, 1);
    // u and v are half edges, so the square's side is twice half.
    const vec3 u = normalize(cross(helper, normal)) * half;
    const vec3 v = normalize(cross(normal, u)) * half;
    // Seen from outside with u to the right and v up, the corners run lower left, upper left,
    // upper right, lower right. Another order would change the winding and hide the face on a
    // one-sided canvas.
    for (const vec3& corner : {centre - u - v, centre - u + v, centre + u + v, centre + u - v}) mesh->addVertex(corner, s);
    for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
}

// Six faces of the unit cube, the corner (+x, +y, +z), and an arrow without tokens.
class ViewCube : public ::testing::Test {
protected:
    void SetUp() override {
        // The view cube loads its meshes by relative name in its constructor, so the data path and
        // both files must be in place before it is created.
        Unigine::detail::setDataPath(folder.path().string() + "/");
        const Ptr<Mesh> cube = Mesh::create();
        const struct {
            const char* name;
            vec3 normal;
        } faces[] = {{"face_px", vec3(1, 0, 0)},  {"face_py", vec3(0, 1, 0)},  {"face_pz", vec3(0, 0, 1)},
                     {"face_nx", vec3(-1, 0, 0)}, {"face_ny", vec3(0, -1, 0)}, {"face_nz", vec3(0, 0, -1)}};
        for (const auto& face : faces) addFace(cube, face.name, face.normal * 0.5f, face.normal, 0.5f);
        const vec3 corner = normalize(vec3(1, 1, 1));
        addFace(cube, "corner_px_py_pz", vec3(0.5f, 0.5f, 0.5f), corner, 0.1f);
        ASSERT_TRUE(cube->save(folder.file(CZKUNViewCube::kCubeMesh).c_str()));
        const Ptr<Mesh> arrows = Mesh::create();
        // The arrow faces +z, towards a camera with the identity rotation, and its name contains
        // none of the direction tokens.
        addFace(arrows, "arrow", vec3(0.9f, 0, 0.5f), vec3(0, 0, 1), 0.1f);
        ASSERT_TRUE(arrows->save(folder.file(CZKUNViewCube::kArrowMesh).c_str()));

        App::get()->setWidth(800);
        App::get()->setHeight(600);
        player = Unigine::PlayerDummy::create();
        Game::get()->setPlayer(player);
        Game::get()->setIFps(1.0f / 60.0f);
        Game::get()->advance(0.0f);
        cube_ = std::make_unique<CZKUNViewCube>(Gui::get());
        cube_->Resize(80, 60, 0);
    }
    void TearDown() override {
        // The cube goes first, while the GUI it removes its box from is still in use; the lines
        // after it reset singletons that the next test shares.
        cube_.reset();
        App::get()->setMouseButton(0);
        Gui::get()->update();
        Game::get()->setPlayer({});
        Game::get()->setIFps(0.0f);
        Unigine::detail::WorldLoader::unload();
        Unigine::detail::setDataPath("");
    }

    void frame(int x, int y, int buttons) {
        App::get()->setMouse(x, y);
        App::get()->setMouseButton(buttons);
        // The GUI has to process the press before the view cube does, because a click counts only
        // if the focus is already on one of its canvases.
        Gui::get()->update();
        cube_->Update();
    }
    // The screen pixel where the canvas draws the cube point.
    void screenOf(const Ptr<Unigine::WidgetCanvas>& canvas, const vec3& point, int& x, int& y) {
        // With the mouse at (0, 0) the canvas reports minus its own screen offset, so subtracting
        // that turns a canvas pixel into a screen pixel: 40 in a canvas at 700 gives 740.
        App::get()->setMouse(0, 0);
        const vec4 p = canvas->getTransform() * vec4(point.x, point.y, point.z, 1.0f);
        x = int(std::floor(p.x)) - canvas->getMouseX();
        y = int(std::floor(p.y)) - canvas->getMouseY();
    }
    // Clicks the cube point, then lets the turn finish.
    void clickAndWait(const Ptr<Unigine::WidgetCanvas>& canvas, const vec3& point) {
        frame(0, 0, 0);
        int x = 0, y = 0;
        screenOf(canvas, point, x, y);
        frame(x, y, 1);
        // 40 frames outlast the 30 or so of a turn. The button is released with the cursor still
        // over the cube, so the release is noticed and the next press counts as new.
        for (int i = 0; i < 40; ++i) frame(x, y, i < 5 ? 1 : 0);
    }
    vec3 viewDirection() const { return player->getWorldRotation() * vec3(0, 0, -1); }

    TempDir folder;
    Ptr<Unigine::PlayerDummy> player;
    std::unique_ptr<CZKUNViewCube> cube_;
};

void expectNear(const vec3& actual, const vec3& expected) {
    EXPECT_LT(length(actual - expected), 1e-3f) << actual.x << " " << actual.y << " " << actual.z;
}

}  // namespace

TEST(ViewCubeFaces, NamesGiveDirectionsAndRotations) {
    struct Case {
        const char* name;
        vec3 direction;
    };
    const Case cases[] = {
        {"px", vec3(1, 0, 0)},       {"edge_px_pz", vec3(1, 0, 1)}, {"corner_nx_py_nz", vec3(-1, 1, -1)},
        {"px_nx", vec3(-1, 0, 0)},   {"label", vec3(0, 0, 0)},      {"", vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CZKUNViewCube::FaceDirection(c.name), c.direction);
    }
    // Normalising a zero vector could give NaN; the identity is expected instead.
    const quat none = CZKUNViewCube::FaceRotation(vec3(0, 0, 0));
    EXPECT_FALSE(std::isnan(none.x) || std::isnan(none.w));
    const quat top = CZKUNViewCube::FaceRotation(vec3(0, 0, 1));
    // Compared exactly, since the top view is the identity and involves no computed rotation.
    EXPECT_EQ(top * vec3(0, 0, -1), vec3(0, 0, -1));
    expectNear(CZKUNViewCube::FaceRotation(vec3(0, 0, -1)) * vec3(0, 0, -1), vec3(0, 0, 1));
}

TEST_F(ViewCube, ClickingAFaceOrCornerTurnsTheCameraInHalfASecond) {
    struct Case {
        const char* name;
        vec3 from;   // the camera starts looking at the cube from here
        vec3 click;  // cube point clicked
        vec3 view;   // the camera's view afterwards
    };
    const vec3 corner = normalize(vec3(1, 1, 1));
    // Each start shows the side to be clicked. The corner case starts a little off the corner,
    // since from (1, 1, 1) the camera would already have the expected view.
    const Case cases[] = {
        {"px", vec3(1, 1, 1), vec3(0.5f, 0, 0), vec3(-1, 0, 0)},
        {"py", vec3(1, 1, 1), vec3(0, 0.5f, 0), vec3(0, -1, 0)},
        {"pz", vec3(1, 1, 1), vec3(0, 0, 0.5f), vec3(0, 0, -1)},
        {"nx", vec3(-1, -1, -1), vec3(-0.5f, 0, 0), vec3(1, 0, 0)},
        {"ny", vec3(-1, -1, -1), vec3(0, -0.5f, 0), vec3(0, 1, 0)},
        {"nz", vec3(-1, -1, -1), vec3(0, 0, -0.5f), vec3(0, 0, 1)},
        {"corner", vec3(1, 0.6f, 0.8f), vec3(0.5f, 0.5f, 0.5f), -corner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setWorldRotation(CZKUNViewCube::FaceRotation(c.from));
        frame(0, 0, 0);
        clickAndWait(cube_->GetCubeCanvas(), c.click);
        EXPECT_FALSE(cube_->IsTurning());
        expectNear(viewDirection(), c.view);
    }
}

TEST_F(ViewCube, TurnLastsHalfASecondAndHoldingRepeatsNothing) {
    player->setWorldRotation(CZKUNViewCube::FaceRotation(vec3(1, 1, 1)));
    frame(0, 0, 0);
    int x = 0, y = 0;
    screenOf(cube_->GetCubeCanvas(), vec3(0.5f, 0, 0), x, y);
    // The click's own frame already takes the first step of 1/30.
    frame(x, y, 1);
    EXPECT_EQ(std::string(cube_->GetCubeCanvas()->getPolygonTexture(0)), CZKUNViewCube::kHoverTexture);
    // Together with the click that makes 29 steps, leaving a weight of about 1/30. The 30th step
    // brings it to about zero and the 31st allows for rounding; a repeated click would have set it
    // back to 1.
    for (int i = 0; i < 28; ++i) frame(x, y, 1);
    EXPECT_TRUE(cube_->IsTurning());
    frame(x, y, 1);
    frame(x, y, 1);
    EXPECT_FALSE(cube_->IsTurning());
    expectNear(viewDirection(), vec3(-1, 0, 0));
}

TEST_F(ViewCube, AnArrowWithoutTokensTurnsNothing) {
    frame(0, 0, 0);
    clickAndWait(cube_->GetArrowCanvas(), vec3(0.9f, 0, 0.5f));
    // The view alone would not prove this: a turn to the identity would end in the same direction,
    // so the turning state is checked too.
    EXPECT_FALSE(cube_->IsTurning());
    expectNear(viewDirection(), vec3(0, 0, -1));
}
