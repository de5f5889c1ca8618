/*
 * Places a player in front of a fresh billboard for each test, projects panel pixels to screen
 * pixels and checks hit tests, world intersections, canvas polygons and frame lists. Panel
 * positions go through screenOf to HitTest, so picking is tested with the same screen coordinates
 * a pointer would give. For frame lists the tests write images of different widths and read the
 * width back from the canvas, which tells which frame is shown.
 */
#include <gtest/gtest.h>

#include "core/engine/interaction/billboard/CZKUNBillboard.h"
#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/WorldLoader.h"
#include "testing/TempDir.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using Unigine::Image;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec2;
using Unigine::Math::vec3;

namespace {

// A billboard at the origin seen by a game player 400 units down -y, so
// panel pixel (px, py) lies at world (px - 120, 0, 120 - py).
class Billboard : public ::testing::Test {
protected:
    void SetUp() override {
        Unigine::App::get()->setWidth(800);
        Unigine::App::get()->setHeight(600);
        player = Unigine::PlayerDummy::create();
        player->setWorldPosition(dvec3(0, -400, 0));
        player->setViewDirection(vec3(0, 1, 0));
        Unigine::Game::get()->setPlayer(player);
        ASSERT_TRUE(billboard.Init(CZKUNGraph()));
        billboard.SetPosition(CZKIMPosition(0, 0, 0));
    }
    // The fixture's members are destroyed only after TearDown, so the billboard's destructor runs
    // when the world is already unloaded.
    void TearDown() override {
        Unigine::Game::get()->setPlayer({});
        Unigine::detail::WorldLoader::unload();
    }

    // The screen pixel showing the panel pixel.
    void screenOf(float px, float py, int& x, int& y) const {
        // The panel centre (120, 120) maps to the world origin and (200, 200) to (80, 0, -80). A
        // failed ASSERT leaves only this helper, so hitAt would still go on to its hit test.
        ASSERT_TRUE(player->getScreenPosition(x, y, dvec3(px - 120.0, 0, 120.0 - py)));
    }
    bool hitAt(float px, float py) {
        int x = 0, y = 0;
        screenOf(px, py, x, y);
        return billboard.HitTest(x, y);
    }
    // An image file of that width, one pixel high.
    std::wstring imageOfWidth(int width) {
        // The width is the image's identity and also names the file, so asking for the same width
        // again overwrites the same file.
        const Ptr<Image> image = Image::create();
        image->create2D(width, 1, Image::FORMAT_RGBA8);
        const std::string path = folder.file("w" + std::to_string(width) + ".png");
        image->save(path.c_str());
        return std::wstring(path.begin(), path.end());
    }
    // The argument is a position in the image quad family, not a polygon id. A quad without an
    // image gives 0.
    int shownWidth(int quad) const {
        const Ptr<Image> image = billboard.GetCanvas()->getPolygonImage(billboard.GetImageQuads()[size_t(quad)]);
        return image ? image->getWidth() : 0;
    }

    TempDir folder;
    Ptr<Unigine::PlayerDummy> player;
    CZKUNBillboard billboard;
};

}  // namespace

TEST_F(Billboard, NewPanelFacesTheCameraOverTheScene) {
    const auto gui = billboard.GetGui();
    EXPECT_EQ(billboard.GetVirObjType(), IZKUNVirObj::Billboard);
    EXPECT_FLOAT_EQ(gui->getPhysicalWidth(), 240.0f);
    EXPECT_EQ(gui->getScreenWidth(), 240);
    EXPECT_EQ(gui->getBillboard(), 1);
    EXPECT_EQ(gui->getDepthTest(), 0);
    EXPECT_EQ(std::string(gui->getName()), "zk_billboard_node");
    EXPECT_EQ(std::string(gui->getMaterialName(0)), "gui_billboard_base");
    EXPECT_TRUE(billboard.IsVisible());
    // The panel itself is there, but without an image quad even its centre is no hit.
    EXPECT_FALSE(hitAt(120, 120));
}

TEST_F(Billboard, PickedThroughMaskEightOnly) {
    // The segment runs along y through the origin and so crosses the panel. Mask 1 shares no bit
    // with 8 and passes through it.
    const auto hit = Unigine::WorldIntersection::create();
    const dvec3 front(0, -400, 0), back(0, 400, 0);
    EXPECT_TRUE(Unigine::World::get()->getIntersection(front, back, 8, hit));
    EXPECT_FALSE(Unigine::World::get()->getIntersection(front, back, 1, hit));
}

TEST_F(Billboard, OnlyImageQuadsAnswerTheHitTest) {
    // With y down, bottom 140 is larger than top 100, and the quad's centre is (120, 120). Each
    // family counts its own entries, so all three adds return 0.
    EXPECT_EQ(billboard.AddImageQuad(100, 140, 140, 100), 0);
    EXPECT_EQ(billboard.AddMarker(200, 200, 10), 0);
    EXPECT_EQ(billboard.AddLine(10, 40, 60, 40, 10), 0);
    EXPECT_TRUE(hitAt(120, 120));
    EXPECT_FALSE(hitAt(200, 200));
    EXPECT_FALSE(hitAt(30, 40));
    EXPECT_FALSE(hitAt(60, 200));

    // The marker's square and uvs.
    const auto canvas = billboard.GetCanvas();
    // A marker at (200, 200) with half size 10 reaches from 190 to 210 both ways; points 0 and 2
    // are opposite corners.
    const int marker = billboard.GetMarkers()[0];
    EXPECT_EQ(canvas->getPolygonOrder(marker), 1);
    EXPECT_EQ(canvas->getPolygonPoint(marker, 0), vec3(190, 190, 0));
    EXPECT_EQ(canvas->getPolygonPoint(marker, 2), vec3(210, 210, 0));
    EXPECT_EQ(canvas->getPolygonOrder(billboard.GetLines()[0]), 0);
}

TEST_F(Billboard, IndicesAddressOneEntryAllOrNothing) {
    billboard.AddLine(0, 0, 10, 0, 2);
    billboard.AddLine(0, 5, 10, 5, 2);
    billboard.SetLineColor(ZKSmartZkg::SZKLGZkgClr(255, 0, 0, 255), -1);
    for (int line : billboard.GetLines())
        EXPECT_EQ(billboard.GetCanvas()->getPolygonColor(line), Unigine::Math::vec4(1, 0, 0, 1));
    // Index 5 is past the two lines, so both stay red.
    billboard.SetLineColor(ZKSmartZkg::SZKLGZkgClr(0, 0, 255, 255), 5);
    EXPECT_EQ(billboard.GetCanvas()->getPolygonColor(billboard.GetLines()[1]), Unigine::Math::vec4(1, 0, 0, 1));
    // Removal must also delete the polygon from the canvas, not just the entry in the list.
    billboard.RemoveLine(0);
    ASSERT_EQ(billboard.GetLines().size(), 1u);
    EXPECT_EQ(billboard.GetCanvas()->getNumPolygons(), 1);
}

TEST_F(Billboard, FramesAdvanceOnePerUpdateAndStayWithTheirQuads) {
    for (int i = 0; i < 3; ++i) billboard.AddImageQuad(0, 10, 10, 0);
    // With no frame list set, Update leaves the counter at 0.
    billboard.Update();
    EXPECT_EQ(billboard.GetFrameCounter(), 0u);

    // The counter goes up before the frame is chosen, as counter modulo list length. For three
    // frames, counters 1, 2, 3, 4 pick entries 1, 2, 0, 1, which are widths 2, 3, 1, 2.
    billboard.SetImageQuadFrames({imageOfWidth(1), imageOfWidth(2), imageOfWidth(3)}, 0);
    billboard.SetImageQuadFrames({imageOfWidth(5)}, 1);
    billboard.SetImageQuadFrames({imageOfWidth(7), imageOfWidth(8)}, 2);
    std::vector<int> quad0;
    for (int frame = 0; frame < 4; ++frame) {
        billboard.Update();
        quad0.push_back(shownWidth(0));
    }
    EXPECT_EQ(quad0, (std::vector<int>{2, 3, 1, 2}));

    billboard.RemoveImageQuad(1);
    ASSERT_EQ(billboard.GetImageQuads().size(), 2u);
    // Counter 5 picks entry 5 % 3 = 2 of the first list, width 3. The former third quad now has
    // index 1 and still uses its own list: 5 % 2 = 1, width 8.
    billboard.Update();  // counter 5
    EXPECT_EQ(shownWidth(0), 3);
    EXPECT_EQ(shownWidth(1), 8);

    billboard.RemoveImageQuad(-1);
    EXPECT_TRUE(billboard.GetImageQuads().empty());
    EXPECT_EQ(billboard.GetCanvas()->getNumPolygons(), 0);
}
