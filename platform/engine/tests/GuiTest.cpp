/*
 * Checks the GUI by its numbers, not its pixels: canvas hits, text metrics, the layout of
 * children, mouse focus and grab, GUIs on objects in the world, and draw lists. Input is simulated
 * by setting the mouse and buttons on App and then updating the GUI, after which focus, grab and
 * mouse position are read. App and the screen GUI are shared by the whole process, so the fixtures
 * and tests take their widgets off and release the button when they are done. Calls that must be
 * refused are counted by the errors they log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Players.h"
#include "platform/engine/detail/GuiFont.h"
#include "platform/engine/tests/SceneFixture.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;
using Math::vec3;

namespace {

// A square of the given corners, clockwise on screen unless reversed.
int addSquare(WidgetCanvas& canvas, int order, float x0, float y0, float x1, float y1,
              bool reversed = false) {
    const int id = canvas.addPolygon(order);
    const vec3 corners[] = {vec3(x0, y0, 0), vec3(x1, y0, 0), vec3(x1, y1, 0), vec3(x0, y1, 0)};
    // Reversed, the corners are taken as 3, 2, 1, 0, which turns the square into a back face
    // without moving it.
    for (int i = 0; i < 4; ++i) canvas.addPolygonPoint(id, corners[reversed ? 3 - i : i]);
    return id;
}

}  // namespace

// A hit goes to the highest order and, within one order, to the polygon added last. Back faces do
// not count: back has order 5, yet (20, 20) falls through it to base.
TEST(EngineGui, PolygonHitsFollowCullingOrderAndAge) {
    LogCapture log;
    const auto canvas = WidgetCanvas::create(Gui::get());
    const int base = addSquare(*canvas, 0, 0, 0, 100, 100);
    const int back = addSquare(*canvas, 5, 10, 10, 30, 30, true);
    const int top = addSquare(*canvas, 2, 50, 50, 90, 90);
    const int newer = addSquare(*canvas, 2, 60, 60, 70, 70);
    const int indexed = canvas->addPolygon(9);
    for (const vec3& p : {vec3(0, 200, 0), vec3(20, 200, 0), vec3(20, 220, 0), vec3(0, 220, 0)})
        canvas->addPolygonPoint(indexed, p);
    // Only the triangle of corners 0, 1 and 2 is used. (15, 205) lies inside it; (2, 218) lies in
    // the other half of the square and hits nothing.
    for (int index : {0, 1, 2}) canvas->addPolygonIndex(indexed, index);

    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {5, 5, base},   {20, 20, base},     {55, 55, top}, {65, 65, newer},
        {150, 150, -1}, {15, 205, indexed}, {2, 218, -1},
        // Points on an edge belong to the polygon; a rounded position there hits it.
        {100, 40, base}, {101, 40, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas->getPolygonIntersection(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Two-sided, the reversed square can be hit and its order 5 beats base. With order -1 it then
    // drops behind base, which has order 0.
    canvas->setPolygonTwoSided(back, 1);
    EXPECT_EQ(canvas->getPolygonIntersection(20, 20), back);
    canvas->setPolygonOrder(back, -1);
    EXPECT_EQ(canvas->getPolygonIntersection(20, 20), base);
    canvas->removePolygon(newer);
    EXPECT_EQ(canvas->getPolygonIntersection(65, 65), top);

    // The transform moves the polygons, not the query point, so base is now found at 1005 and no
    // longer at 5.
    canvas->setTransform(Math::translate(vec3(1000, 0, 0)));
    EXPECT_EQ(canvas->getPolygonIntersection(5, 5), -1);
    EXPECT_EQ(canvas->getPolygonIntersection(1005, 5), base);
    // Five were added and one was removed.
    EXPECT_EQ(canvas->getNumPolygons(), 4);
    EXPECT_TRUE(log.errors.empty());
    // The id of a removed polygon is refused with an error. All the calls before, misses included,
    // must have logged nothing.
    canvas->setPolygonColor(newer, Math::vec4());
    EXPECT_EQ(log.errors.size(), 1u);
}

// Lines, texts and polygons are numbered separately: the first text gets id 0 although a line was
// added before it.
TEST(EngineGui, LinesAndTextsKeepTheirItemsApart) {
    LogCapture log;
    const auto canvas = WidgetCanvas::create(Gui::get());
    const int line = canvas->addLine(3);
    EXPECT_EQ(canvas->addLinePoint(line, vec3(1, 2, 0)), 0);
    // The return value is the new point's index within its line, and -1 when there is no such
    // line, as at the end of this test.
    EXPECT_EQ(canvas->addLinePoint(line, vec3(3, 4, 0)), 1);
    canvas->setLineColor(line, Math::vec4(1, 0, 0, 1));
    const int text = canvas->addText(1);
    canvas->setTextText(text, "label");
    canvas->setTextPosition(text, Math::vec2(10, 20));
    EXPECT_EQ(text, 0);
    EXPECT_EQ(canvas->getNumLines(), 1);
    EXPECT_EQ(canvas->getNumTexts(), 1);
    EXPECT_EQ(canvas->getNumPolygons(), 0);
    EXPECT_EQ(canvas->getLineOrder(line), 3);
    EXPECT_EQ(canvas->getLinePoint(line, 1).y, 4.0f);
    // No size was set on this text, so it must report the default.
    EXPECT_EQ(canvas->getTextSize(text), detail::DEFAULT_FONT_SIZE);
    EXPECT_GT(canvas->getTextWidth(text), 0);

    canvas->clearLinePoints(line);
    canvas->setTextText(text, "");
    EXPECT_EQ(canvas->getNumLinePoints(line), 0);
    EXPECT_EQ(canvas->getTextWidth(text), 0);
    EXPECT_TRUE(log.errors.empty());
    // Both calls that follow use the removed id, and each must log one error.
    canvas->removeLine(line);
    canvas->setLineColor(line, Math::vec4());
    EXPECT_EQ(canvas->addLinePoint(line, vec3()), -1);
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(EngineGui, TextMetricsComeFromTheFont) {
    // The Chinese glyphs measured below come from this font, so the test stops here when its file
    // is not installed.
    ASSERT_TRUE(std::filesystem::exists(detail::FALLBACK_FONT)) << "scripts/setup installs fonts-wqy-microhei";
    using detail::measureText;
    const auto width = [](const char* text, int size = 16) { return measureText("", size, text).width; };
    const detail::TextSize one = measureText("", 16, "Hg");
    EXPECT_GT(one.height, 10);
    EXPECT_LT(one.height, 40);
    EXPECT_GT(width("iiii"), 0);
    EXPECT_LT(width("iiii"), width("WWWW"));
    // Twice the size gives twice the width, give or take the rounding to whole pixels.
    EXPECT_NEAR(width("WWWW", 32), 2 * width("WWWW"), 2);
    EXPECT_GT(width("\u5efa\u7b51"), width("ii"));  // Chinese glyphs of the fallback font
    // A line break starts a new line, and the text is as wide as its widest one.
    EXPECT_EQ(width("ab\ncd"), std::max(width("ab"), width("cd")));
    // The spacing of 5 is added once, between the two lines and not below the last.
    EXPECT_EQ(measureText("", 16, "a\nb", {0, 5}).height, 2 * one.height + 5);
    // Three letters have two gaps, so a spacing of 3 adds 6.
    EXPECT_EQ(measureText("", 16, "abc", {3, 0}).width, width("abc") + 6);
    // A font file that does not exist must fall back to another font instead of measuring nothing.
    EXPECT_EQ(width("missing font"), measureText("fonts/none.ttf", 16, "missing font").width);
    EXPECT_EQ(width("\xff\xfe"), width("\xef\xbf\xbd\xef\xbf\xbd"));  // bad bytes draw U+FFFD
    EXPECT_EQ(measureText("", 16, "").width, 0);
    EXPECT_EQ(measureText("", 0, "a").height, 0);

    const auto label = WidgetLabel::create(Gui::get(), "Hg");
    EXPECT_EQ(label->getWidth(), width("Hg"));
    label->setFontSize(32);
    // A label is as wide as its text until a larger width is set. Its height still follows the
    // font size.
    label->setWidth(1000);
    EXPECT_EQ(label->getWidth(), 1000);
    EXPECT_EQ(label->getHeight(), measureText("", 32, "Hg").height);
}

// Sets up a screen GUI of 400 by 300 pixels, the size all positions in these tests are computed
// from.
class EngineGuiLayout : public ::testing::Test {
protected:
    void SetUp() override { App::get()->setVideoMode(400, 300, 0, 0); }
    void TearDown() override {
        while (gui->getNumChildren() > 0) gui->removeChild(gui->getChild(0));
        // Released before the update, so that the GUI notices it and no grab is carried into the
        // next test.
        App::get()->buttonRelease(1);
        gui->update();
    }
    // The canvas is only sized here; it has no place until the caller adds it to a parent.
    Ptr<WidgetCanvas> canvas(int width, int height) {
        const auto made = WidgetCanvas::create(gui);
        made->setWidth(width);
        made->setHeight(height);
        return made;
    }
    // Top-left corner of the widget in GUI pixels.
    static std::pair<int, int> corner(const Widget& widget) {
        // With the mouse at (0, 0), a widget sees it at minus its own corner: one placed at (300,
        // 0) reads -300 and 0. The mouse stays at (0, 0) afterwards.
        App::get()->setMouse(0, 0);
        return {-widget.getMouseX(), -widget.getMouseY()};
    }
    // The mouse is moved first, so the update sees the press at the new place. The button stays
    // down until the caller releases it.
    void press(int x, int y) {
        App::get()->setMouse(x, y);
        App::get()->buttonPress(1);
        gui->update();
    }
    const Ptr<Gui> gui = Gui::get();
};

TEST_F(EngineGuiLayout, ChildrenArePlacedByTheirFlags) {
    struct Case {
        int flags, x, y;
    };
    // For a widget of 100 by 50 the right edge gives 400 - 100 = 300, the centre (400 - 100) / 2 =
    // 150 and (300 - 50) / 2 = 125, the bottom 300 - 50 = 250. A direction without a flag starts
    // at 0.
    const Case cases[] = {
        {Gui::ALIGN_LEFT | Gui::ALIGN_TOP, 0, 0},   {Gui::ALIGN_RIGHT | Gui::ALIGN_TOP, 300, 0},
        {Gui::ALIGN_CENTER, 150, 125},               {Gui::ALIGN_BOTTOM, 0, 250},
        {Gui::ALIGN_CENTER | Gui::ALIGN_BOTTOM, 150, 250},
        {Gui::ALIGN_EXPAND | Gui::ALIGN_OVERLAP | Gui::ALIGN_BACKGROUND, 0, 0},
    };
    for (const Case& c : cases) {
        const auto widget = canvas(100, 50);
        widget->setPosition(0, 0);
        ASSERT_EQ(gui->addChild(widget, c.flags), 1);
        EXPECT_EQ(corner(*widget), std::make_pair(c.x, c.y)) << c.flags;
        // The position is an offset from the aligned place, not a place of its own.
        widget->setPosition(7, -3);
        EXPECT_EQ(corner(*widget), std::make_pair(c.x + 7, c.y - 3)) << c.flags;
        gui->removeChild(widget);
    }

    // A row of 100 + 60 + 40 with 10 between and 10 outside, padding 5.
    const auto box = WidgetHBox::create(gui, 10, 20);
    box->setPadding(5);
    const auto first = canvas(100, 50), second = canvas(40, 10), third = canvas(40, 80), stacked = canvas(30, 30);
    box->addChild(first, Gui::ALIGN_TOP);
    box->addChild(second, Gui::ALIGN_BOTTOM);
    box->addChild(third);
    box->addChild(stacked, Gui::ALIGN_OVERLAP);
    gui->addChild(box, Gui::ALIGN_RIGHT | Gui::ALIGN_TOP);
    // Space and padding add up to 10 + 5 = 15 at the sides and 20 + 5 = 25 above and below. The
    // width is 30 + 100 + 10 + 40 + 10 + 40 = 230, the height 50 plus the tallest child's 80. The
    // overlapping child takes no room in the row.
    EXPECT_EQ(box->getWidth(), 2 * 15 + 100 + 10 + 40 + 10 + 40);
    EXPECT_EQ(box->getHeight(), 2 * 25 + 80);
    const int left = 400 - box->getWidth();
    EXPECT_EQ(corner(*first), std::make_pair(left + 15, 25));
    // 15 + 100 + 10 = 125 across. Aligned to the bottom, it ends where the 80 pixels of the row
    // end.
    EXPECT_EQ(corner(*second), std::make_pair(left + 125, 25 + 80 - 10));
    EXPECT_EQ(corner(*third), std::make_pair(left + 175, 25));
    // Placed over the row at its left end and centred in its height: (80 - 30) / 2 = 25.
    EXPECT_EQ(corner(*stacked), std::make_pair(left + 15, 25 + 25));

    LogCapture log;
    const auto outer = WidgetVBox::create(gui);
    // With the box inside outer, adding outer to the box would close a circle of two.
    outer->addChild(box);
    EXPECT_EQ(box->addChild(outer), 0);  // no widget holds itself
    EXPECT_EQ(box->addChild(box), 0);
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST_F(EngineGuiLayout, APressFocusesTheTopmostInputWidgetAndGrabsUntilRelease) {
    const auto backdrop = canvas(0, 0);
    // front covers the top left quarter of the panel, so (40, 40) reaches front and (75, 75) the
    // panel.
    const auto panel = canvas(100, 100), front = canvas(50, 50);
    const auto label = WidgetLabel::create(gui, "a label over the panel");
    gui->addChild(backdrop, Gui::ALIGN_EXPAND | Gui::ALIGN_OVERLAP | Gui::ALIGN_BACKGROUND);
    gui->addChild(panel, Gui::ALIGN_LEFT | Gui::ALIGN_TOP);
    gui->addChild(front, Gui::ALIGN_LEFT | Gui::ALIGN_TOP);
    gui->addChild(label, Gui::ALIGN_LEFT | Gui::ALIGN_TOP);
    EXPECT_EQ(gui->getMouseGrab(), 0);
    EXPECT_FALSE(gui->getFocus());

    struct Case {
        int x, y;
        Ptr<Widget> focus;
    };
    // The label takes no input; the backdrop lies under all the others though added first.
    const Case cases[] = {{10, 5, front}, {75, 75, panel}, {300, 200, backdrop}, {40, 40, front}};
    for (const Case& c : cases) {
        press(c.x, c.y);
        EXPECT_TRUE(gui->getFocus() == c.focus) << c.x << "," << c.y;
        EXPECT_EQ(gui->getMouseGrab(), 1);
        EXPECT_EQ(gui->getMouseButton(), 1);
        // Only the backdrop lies at this point, so the focus would change here if a drag picked
        // its widget anew.
        App::get()->setMouse(390, 290);  // dragging keeps the focus and the grab
        gui->update();
        EXPECT_TRUE(gui->getFocus() == c.focus);
        EXPECT_EQ(gui->getMouseGrab(), 1);
        App::get()->buttonRelease(1);
        gui->update();
        EXPECT_EQ(gui->getMouseGrab(), 0);
    }

    // Without the backdrop nothing lies at (300, 200). A press there clears the focus that front
    // still had and starts no grab.
    gui->removeChild(backdrop);
    press(300, 200);
    EXPECT_FALSE(gui->getFocus());
    EXPECT_EQ(gui->getMouseGrab(), 0);
    App::get()->buttonRelease(1);
    gui->update();
    press(10, 5);
    EXPECT_TRUE(gui->getFocus() == front);
    // The focus must go with the widget at once, without waiting for another update.
    gui->removeChild(front);
    EXPECT_FALSE(gui->getFocus());
}

// Puts the player 10 units above a quad of 2 by 2 units that shows a GUI of 200 by 100 pixels, so
// one unit on the quad is 100 GUI pixels across and 50 down.
class EngineObjectGui : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        App::get()->setVideoMode(400, 300, 0, 0);
        player->setWorldPosition(Math::dvec3(0, 0, 10));
        player->setThetaAngle(89.9999f);  // looking straight down at the origin
        Game::get()->setPlayer(player);
        object->setScreenSize(200, 100);
        // Must be more than the 10 units between player and quad, or the GUI would not get the
        // mouse at all.
        object->setControlDistance(100.0f);
    }
    void TearDown() override {
        App::get()->buttonRelease(1);
        // Game must not keep the player beyond the test that owns it.
        Game::get()->setPlayer({});
        SceneTest::TearDown();
    }
    // The object GUI's mouse for the app's mouse at (x, y), within a pixel of (ex, ey).
    void expectMouse(int x, int y, int ex, int ey) {
        App::get()->setMouse(x, y);
        ObjectGui::updateGuis();
        // -1 stands for no hit and must match exactly; a real position may be off by one pixel
        // from rounding.
        EXPECT_NEAR(object->getGui()->getMouseX(), ex, ex < 0 ? 0 : 1) << x << "," << y;
        EXPECT_NEAR(object->getGui()->getMouseY(), ey, ey < 0 ? 0 : 1) << x << "," << y;
    }
    const Ptr<PlayerSpectator> player = PlayerSpectator::create();
    const Ptr<ObjectGui> object = ObjectGui::create(2.0f, 2.0f);
};

TEST_F(EngineObjectGui, ItsMouseIsWhereThePlayersRayMeetsTheQuad) {
    EXPECT_STREQ(object->getMaterialName(0), "gui_base");
    EXPECT_EQ(object->getGui()->getWidth(), 200);
    EXPECT_EQ(object->getGui()->getHeight(), 100);
    // The middle of the 400 by 300 window looks at the origin, the middle of the quad.
    expectMouse(200, 150, 100, 50);
    expectMouse(0, 0, -1, -1);
    int x = 0, y = 0;
    // The quad runs from -1 to 1, so 0.5 is three quarters across, 150 of 200, and one quarter
    // down from the top, 25 of 100.
    ASSERT_EQ(player->getScreenPosition(x, y, Math::dvec3(0.5, 0.5, 0)), 1);  // x right, y up on the quad
    expectMouse(x, y, 150, 25);
    // The player is 10 away, so a limit of 5 cuts the GUI off from the mouse although the ray
    // still meets the quad.
    object->setControlDistance(5.0f);
    expectMouse(200, 150, -1, -1);
    object->setControlDistance(100.0f);

    const auto canvas = WidgetCanvas::create(object->getGui());
    // A press needs an input widget under it to set a focus, and the expanded canvas covers the
    // whole GUI.
    object->getGui()->addChild(canvas, Gui::ALIGN_EXPAND);
    App::get()->buttonPress(1);
    expectMouse(200, 150, 100, 50);
    EXPECT_TRUE(object->getGui()->getFocus() == canvas);
    EXPECT_EQ(object->getGui()->getMouseGrab(), 1);
    expectMouse(0, 0, -1, -1);
    EXPECT_EQ(object->getGui()->getMouseButton(), 0);  // the app's buttons reach it only over the quad

    // Edge-on to the player half a unit aside, then turned toward it.
    object->setWorldTransform(Math::translate(Math::dvec3(0.5, 0, 0)) * Math::dmat4(Math::rotateY(90.0f)));
    expectMouse(200, 150, -1, -1);
    object->setBillboard(1);
    // The ray passes half a unit below the quad's centre as the player sees it: 50 + 0.5 * 50 =
    // 75.
    expectMouse(200, 150, 100, 75);  // the GUI's up is the player's, world +x
    const auto hit = WorldIntersection::create();
    object->setIntersectionMask(8, 0);
    // The quad as placed is edge-on to this ray too, so a hit shows that world intersections use
    // the billboard's turned quad.
    EXPECT_TRUE(World::get()->getIntersection(Math::dvec3(0, 0, 10), Math::dvec3(0, 0, -10), 8, hit) == object);
}

TEST_F(EngineObjectGui, SettingsSurviveNodeFiles) {
    // These sizes differ from the ones the fixture set, so a value that did not get into the file
    // would show.
    object->setPhysicalSize(5.0f, 2.5f);
    object->setScreenSize(96, 48);
    object->setBillboard(1);
    object->setDepthTest(0);
    object->setBackground(0);
    object->setMouseShow(0);
    const std::string path = folder.file("gui.node");
    ASSERT_EQ(World::get()->saveNode(path.c_str(), object), 1);
    // The file gives a second node beside the original. The cast comes out empty if it was read as
    // another class.
    const auto read = ObjectGui::cast(World::get()->loadNode(path.c_str()));
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->getPhysicalWidth(), 5.0f);
    EXPECT_FLOAT_EQ(read->getPhysicalHeight(), 2.5f);
    EXPECT_EQ(read->getScreenWidth(), 96);
    EXPECT_EQ(read->getScreenHeight(), 48);
    EXPECT_EQ(read->getBillboard(), 1);
    EXPECT_EQ(read->getDepthTest(), 0);
    EXPECT_EQ(read->getBackground(), 0);
    EXPECT_EQ(read->getMouseShow(), 0);
    // Set by the fixture and not touched here, it must be saved along with the rest.
    EXPECT_FLOAT_EQ(read->getControlDistance(), 100.0f);
}

// high is added first but has the highest order, so it must be drawn last.
TEST(EngineGuiDrawing, CanvasesDrawFrontFacesByOrderAtTheirPlace) {
    App::get()->setVideoMode(400, 300, 0, 0);
    const Ptr<Gui> gui = Gui::get();
    const auto canvas = WidgetCanvas::create(gui);
    canvas->setWidth(100);
    canvas->setHeight(100);
    const int high = addSquare(*canvas, 5, 0, 0, 10, 10);
    addSquare(*canvas, 0, 20, 20, 30, 30, true);  // a back face: not drawn
    const int twoSided = addSquare(*canvas, 1, 40, 40, 50, 50, true);
    canvas->setPolygonTwoSided(twoSided, 1);
    canvas->setPolygonColor(high, Math::vec4(1, 0, 0, 1));
    const int line = canvas->addLine(3);
    canvas->addLinePoint(line, vec3(0, 0, 0));
    // Three points make two segments, which the list holds as four end points.
    canvas->addLinePoint(line, vec3(5, 0, 0));
    canvas->addLinePoint(line, vec3(5, 5, 0));
    const auto label = WidgetLabel::create(gui, "Hg");
    label->setTextAlign(Gui::ALIGN_RIGHT);
    label->setWidth(200);
    gui->addChild(label, Gui::ALIGN_LEFT | Gui::ALIGN_BOTTOM);
    gui->addChild(canvas, Gui::ALIGN_RIGHT | Gui::ALIGN_TOP);

    detail::GuiDrawList list;
    gui->draw(list);
    // The list keeps what it needs, so the widgets can leave the shared GUI before any check stops
    // the test.
    gui->removeChild(label);
    gui->removeChild(canvas);
    // The label, then twoSided, the line and high with orders 1, 3 and 5. The back face has no
    // entry.
    ASSERT_EQ(list.size(), 4u);
    // The label first (added first), then the canvas items from the lowest order up.
    EXPECT_EQ(list[0].kind, detail::GuiDrawItem::TEXT);
    EXPECT_EQ(list[0].text, "Hg");
    const detail::TextSize size = detail::measureText("", detail::DEFAULT_FONT_SIZE, "Hg");
    // The item's transform takes the text's own origin to the screen. Aligned right in a width of
    // 200, the text starts at 200 minus its width.
    const Math::vec4 textCorner = list[0].transform * Math::vec4(0, 0, 0, 1);
    EXPECT_EQ(textCorner.x, float(200 - size.width));
    EXPECT_EQ(textCorner.y, float(300 - size.height));
    EXPECT_EQ(list[1].kind, detail::GuiDrawItem::TRIANGLES);
    // A square is split into two triangles of three points each.
    ASSERT_EQ(list[1].points.size(), 6u);
    // The canvas starts at 400 - 100 = 300 and the square at 40 within it.
    EXPECT_EQ(list[1].points[0].x, 340.0f);  // the canvas sits at the right edge
    EXPECT_EQ(list[2].kind, detail::GuiDrawItem::LINES);
    EXPECT_EQ(list[2].points.size(), 4u);
    EXPECT_EQ(list[3].color, Math::vec4(1, 0, 0, 1));
    EXPECT_EQ(list[3].points[1].x, 310.0f);
}

TEST(EngineGuiDrawing, TextsRasteriseAsMeasuredWithMissingGlyphsFromTheFallbackFont) {
    const TempDir folder("engine-fonts");
    // Font names are looked up under the data path, which is joined directly to them and so needs
    // the final slash. It is global and is reset at the end.
    detail::setDataPath(folder.path().string() + "/");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder.path() / "font.ttf");
    const char* chinese = "\u5efa\u7b51";  // not in DejaVu Sans
    for (const char* font : {"", "font.ttf"}) {
        const detail::TextImage image = detail::rasterizeText(font, 24, chinese);
        EXPECT_EQ(image.size.width, detail::measureText(font, 24, chinese).width) << font;
        // One value for each pixel, row after row, so (x, y) is found at y * width + x.
        ASSERT_EQ(image.coverage.size(), size_t(image.size.width) * size_t(image.size.height));
        // Each glyph's half of the image is inked, as a hollow "missing" box would not be in its middle.
        for (const int half : {0, 1}) {
            // The columns at one and three quarters of the width run through the middle of the two
            // glyphs: 12 and 36 for a width of 48.
            const int x = image.size.width / 4 + half * image.size.width / 2;
            int inked = 0;
            for (int y = 0; y < image.size.height; ++y)
                inked += image.coverage[size_t(y * image.size.width + x)] > 0;
            EXPECT_GT(inked, 2) << font << " glyph " << half;
        }
    }
    // Latin glyphs still come from the named font; Chinese ones are as wide as the fallback's.
    EXPECT_NE(detail::measureText("font.ttf", 24, "WWWW").width, detail::measureText("", 24, "WWWW").width);
    EXPECT_EQ(detail::measureText("font.ttf", 24, chinese).width, detail::measureText("", 24, chinese).width);
    // An empty text must give an image without pixels.
    const detail::TextImage empty = detail::rasterizeText("", 24, "");
    EXPECT_TRUE(empty.coverage.empty());
    detail::setDataPath("");
}
