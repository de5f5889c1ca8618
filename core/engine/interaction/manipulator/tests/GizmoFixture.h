/*
 * Steps a gizmo through mouse input and reads back what it drew and where it left the object. A
 * test calls Make first, since every frame updates the gizmo that Make stores. MoveTo, Press and
 * Release each change the app's mouse state and then run one frame, so their effect can be checked
 * at once. PixelOf and WorldScaleAt work out expected places and sizes from the player, while the
 * canvas readers report what was really drawn.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Players.h"

// A gizmo on a 1600 x 800 GUI seen by a fixed player, driven frame by frame
// through the app's mouse. Pixels of world points come from the engine's
// player, not from the gizmo.
class GizmoTest : public ::testing::Test {
protected:
    using dvec3 = Unigine::Math::dvec3;
    using dmat4 = Unigine::Math::dmat4;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    static constexpr int Width = 1600, Height = 800;
    // The default camera looks at the origin from a point off every axis.
    static constexpr double EyeX = 4, EyeY = -5, EyeZ = 3;

    // The app, GUI and game objects outlive a single test, so button and mouse state is cleared
    // first, and the GUI update makes the GUI take the cleared buttons before a gizmo exists.
    void SetUp() override {
        Unigine::App* app = Unigine::App::get();
        app->setWidth(Width);
        app->setHeight(Height);
        app->buttonRelease(0xFF);
        app->setMouse(0, 0);
        Unigine::Gui::get()->update();
        m_player = Unigine::PlayerDummy::create();
        Unigine::Game::get()->setPlayer(m_player);
        LookFrom(dvec3(EyeX, EyeY, EyeZ));
    }

    // The gizmo goes first, while the player and GUI are still there. The game lets go of the
    // player before it is destroyed, so it is not left holding a deleted one.
    void TearDown() override {
        m_gizmo.reset();
        Unigine::App::get()->buttonRelease(0xFF);
        Unigine::Gui::get()->update();
        Unigine::Game::get()->setPlayer({});
        m_player.destroy();
    }

    template <class Gizmo>
    Gizmo& Make(const dmat4& transform = dmat4()) {
        auto gizmo = std::make_unique<Gizmo>();
        // The reference is taken before the move, which leaves the local pointer empty. A second
        // Make destroys the earlier gizmo, so references from earlier calls end there.
        Gizmo& made = *gizmo;
        m_gizmo = std::move(gizmo);
        made.SetObjectTransform(ZKSmartUnigine::CvtDMat4ToTransf(transform));
        return made;
    }

    void LookFrom(const dvec3& eye, const dvec3& target = dvec3()) {
        // lookAt gives the world-to-camera matrix, and its inverse is the player's world
        // transform. With z as up, an eye straight above or below the target leaves the
        // orientation undefined.
        m_player->setWorldTransform(
            Unigine::Math::inverse(Unigine::Math::lookAt(eye, target, dvec3(0, 0, 1))));
    }

    // One frame: the GUI takes the app's buttons, then the gizmo updates.
    void Frame() {
        Unigine::Gui::get()->update();
        m_gizmo->Update();
    }
    void MoveTo(const dvec3& pixel) {
        // Rounds to the nearest pixel, where a plain cast would cut off: 12.6 becomes 13, not 12.
        Unigine::App::get()->setMouse(int(std::lround(pixel.x)), int(std::lround(pixel.y)));
        Frame();
    }
    void Press() {
        Unigine::App::get()->buttonPress(1);
        Frame();
    }
    void Release() {
        Unigine::App::get()->buttonRelease(1);
        Frame();
    }
    dvec3 Mouse() const {
        return dvec3(Unigine::App::get()->getMouseX(), Unigine::App::get()->getMouseY(), 0);
    }

    dvec3 PixelOf(const dvec3& world) const {
        int x = 0, y = 0;
        // A failed projection marks the test as failed but does not stop it, so the caller still
        // gets a pixel back.
        EXPECT_EQ(m_player->getScreenPosition(x, y, world), 1);
        return dvec3(x, y, 0);
    }
    // The world length that spans 128 pixels at point, as the engine's player sees it.
    double WorldScaleAt(const dvec3& point) const {
        const Unigine::Math::vec3 up = m_player->getUp();
        // Measures ten units along the camera's up, which keeps both points at the same depth and
        // so at the same scale. If they lie 320 pixels apart, the result is 1280 / 320 = 4 world
        // units. The long span keeps the error from whole pixels small.
        const dvec3 a = PixelOf(point), b = PixelOf(point + dvec3(up) * 10.0);
        return 128.0 * 10.0 / std::hypot(b.x - a.x, b.y - a.y);
    }

    Unigine::Ptr<Unigine::WidgetCanvas> Canvas() const {
        const Unigine::Ptr<Unigine::Gui> gui = Unigine::Gui::get();
        // Takes the last child of the GUI, so a widget added after the gizmo's canvas would hide
        // it from the readers below, which use the result without a null check.
        return gui->getChild(gui->getNumChildren() - 1).dynamicAs<Unigine::WidgetCanvas>();
    }
    // Canvas lines with points, as pixel segments with their order and colour.
    struct DrawnLine {
        dvec3 a, b;
        int order;
        Unigine::Math::vec4 colour;
    };
    std::vector<DrawnLine> DrawnLines() const {
        const auto canvas = Canvas();
        std::vector<DrawnLine> lines;
        for (int i = 0; i < canvas->getNumLines(); ++i) {
            // Emptied lines and polylines are left out, so the result can be shorter than the
            // canvas's own count and its indexes need not match.
            if (canvas->getNumLinePoints(i) != 2) continue;
            const auto a = canvas->getLinePoint(i, 0), b = canvas->getLinePoint(i, 1);
            lines.push_back({dvec3(a), dvec3(b), canvas->getLineOrder(i), canvas->getLineColor(i)});
        }
        return lines;
    }
    // Lines drawn in the yellow of active handles; order -1 counts every order.
    int YellowLines(int order = -1) const {
        // Any negative order lifts the order filter, not only -1. The alpha must match too.
        int yellow = 0;
        for (const DrawnLine& line : DrawnLines())
            if ((order < 0 || line.order == order) && line.colour == Unigine::Math::vec4(1, 1, 0, 1))
                ++yellow;
        return yellow;
    }
    int DrawnItems() const {
        const auto canvas = Canvas();
        // Counts points rather than shapes: one line of two points, one triangle and one label
        // give 2 + 3 + 1 = 6. Lines and polygons without points and blank texts add nothing, so 0
        // means an empty picture even if the canvas still holds their entries.
        int items = 0;
        for (int i = 0; i < canvas->getNumLines(); ++i) items += canvas->getNumLinePoints(i);
        for (int i = 0; i < canvas->getNumPolygons(); ++i) items += canvas->getNumPolygonPoints(i);
        for (int i = 0; i < canvas->getNumTexts(); ++i)
            items += std::string(canvas->getTextText(i)).empty() ? 0 : 1;
        return items;
    }
    std::vector<std::string> Labels() const {
        const auto canvas = Canvas();
        std::vector<std::string> labels;
        for (int i = 0; i < canvas->getNumTexts(); ++i)
            if (*canvas->getTextText(i)) labels.push_back(canvas->getTextText(i));
        return labels;
    }

    dmat4 ObjectTransform() const {
        return ZKSmartUnigine::CvtTransfToDMat4(
            static_cast<ZKSmartUnigine::IZKUNEditorManipulator&>(*m_gizmo).GetObjectTransform());
    }
    static bool IsFiniteTransform(const dmat4& m) {
        // Covers the rotation and scale columns and the translation in column 3. The bottom row is
        // not checked.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(m.get(r, c))) return false;
        return true;
    }
    static void ExpectNear(const dmat4& actual, const dmat4& expected, double tolerance,
                           const std::string& what) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(actual.get(r, c), expected.get(r, c), tolerance) << what << " element " << r << c;
    }

    Unigine::Ptr<Unigine::PlayerDummy> m_player;
    // Empty until Make; Frame and ObjectTransform use it unchecked.
    std::unique_ptr<ZKSmartUnigine::IZKUNEditorManipulator> m_gizmo;
};
