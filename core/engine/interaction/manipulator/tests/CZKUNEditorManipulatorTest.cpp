/*
 * Drives the move, rotate and scale gizmos through their common interface and checks what they
 * share: starting values, limits on the setters, the observer calls of a drag, and the conditions
 * under which no drag happens. Most drag tests begin with HoverMoveArrow(), which puts the mouse
 * on the X arrow and then attaches the recording observer; a press and moves along the arrow
 * follow. The order of hover, press, move and release matters, since a drag takes hold of the
 * hovered handle.
 */
#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"

#include <functional>

#include "core/engine/interaction/manipulator/CZKUNEdtRotator.h"
#include "core/engine/interaction/manipulator/CZKUNEdtScaler.h"
#include "core/engine/interaction/manipulator/CZKUNEdtTranslator.h"
#include "core/engine/interaction/manipulator/tests/GizmoFixture.h"

using ZKSmartUnigine::CvtDMat4ToTransf;
using ZKSmartUnigine::CvtTransfToDMat4;
using ZKSmartUnigine::CZKUNEdtRotator;
using ZKSmartUnigine::CZKUNEdtScaler;
using ZKSmartUnigine::CZKUNEdtTranslator;
using ZKSmartUnigine::IZKUNEditorManipulator;
using ZKSmartUnigine::IZKUNEditorManipulatorObserver;
using ZKSmartUnigine::IZKUNVirObj;

namespace {

// Writes down the calls in the order they arrive and then runs an optional hook, which lets a test
// call back into the gizmo from inside a notification.
class RecordingObserver : public IZKUNEditorManipulatorObserver {
public:
    void OnTransformChanged() override {
        calls.push_back("changed");
        // Calling an empty std::function throws, so a hook that the test left unset is skipped.
        if (onChanged) onChanged();
    }
    void OnTransformFinished() override {
        calls.push_back("finished");
        if (onFinished) onFinished();
    }
    std::vector<std::string> calls;
    std::function<void()> onChanged, onFinished;
};

class Manipulator : public GizmoTest {
protected:
    // A move gizmo at the origin with the mouse on its X arrow.
    IZKUNEditorManipulator& HoverMoveArrow() {
        auto& gizmo = Make<CZKUNEdtTranslator>();
        // The arrow's length follows the world scale at the gizmo, so half of that scale lands on
        // the shaft whatever the camera distance.
        m_arrow = PixelOf(dvec3(0.5 * WorldScaleAt(dvec3()), 0, 0));
        MoveTo(m_arrow);
        EXPECT_TRUE(gizmo.IsActive());
        // Attached after the hover, so the recorded calls start with the press.
        gizmo.SetObserver(&m_observer);
        return gizmo;
    }
    // The pixel the arrow's drag plane maps to dx world units along X.
    dvec3 AlongArrow(double dx) const { return PixelOf(dvec3(0.5 * WorldScaleAt(dvec3()) + dx, 0, 0)); }

    // Set by HoverMoveArrow(). AlongArrow(0) gives the same pixel, so a press here followed by a
    // move to AlongArrow(dx) is a drag of dx.
    dvec3 m_arrow;
    RecordingObserver m_observer;
};

}  // namespace

TEST_F(Manipulator, NewGizmosHoldTheDefaults) {
    struct Case {
        // Builds the gizmo when its case runs, not when the table is filled.
        std::function<IZKUNEditorManipulator&()> make;
        IZKUNVirObj::EZKUNVirObjType type;
        float step;
        int cursor;
    };
    const Case cases[] = {
        {[this]() -> IZKUNEditorManipulator& { return Make<CZKUNEdtTranslator>(); }, IZKUNVirObj::MoveGizmo,
         0.1f, 8},
        {[this]() -> IZKUNEditorManipulator& { return Make<CZKUNEdtRotator>(); }, IZKUNVirObj::RotateGizmo,
         1e-6f, 9},
        {[this]() -> IZKUNEditorManipulator& { return Make<CZKUNEdtScaler>(); }, IZKUNVirObj::ScaleGizmo,
         1e-6f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        IZKUNEditorManipulator& gizmo = c.make();
        EXPECT_EQ(gizmo.GetVirObjType(), c.type);
        EXPECT_EQ(gizmo.GetAxisMask(), 7u);
        EXPECT_EQ(gizmo.GetSize(), 128);
        EXPECT_FLOAT_EQ(gizmo.GetStep(), c.step);
        const auto colour = gizmo.GetColor();
        EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}),
                  (std::vector<int>{255, 255, 255, 255}));
        EXPECT_TRUE(gizmo.GetBasis().identity());
        EXPECT_TRUE(gizmo.IsVisible());
        EXPECT_FALSE(gizmo.IsActive());
        EXPECT_FALSE(gizmo.HitTest(0, 0));
        EXPECT_EQ(gizmo.ownerGuid.GetText(), L"");

        // A drag with the left button shows the gizmo's cursor.
        const dvec3 centre = PixelOf(dvec3());
        const double s = WorldScaleAt(dvec3());
        // The rotator is grabbed at its centre, where free rotation is picked; the other two are
        // grabbed halfway along X.
        MoveTo(c.type == IZKUNVirObj::RotateGizmo ? centre : PixelOf(dvec3(0.5 * s, 0, 0)));
        ASSERT_TRUE(gizmo.IsActive());
        Press();
        // Read while the button is still down, since the cursor belongs to the drag.
        EXPECT_EQ(Unigine::Gui::get()->getMouseCursor(), c.cursor);
        Release();
    }
}

TEST_F(Manipulator, SettersKeepTheirValuesInRange) {
    IZKUNEditorManipulator& gizmo = Make<CZKUNEdtScaler>();
    // Bits other than X, Y and Z are dropped: 0xFF reads back as 1 + 2 + 4 = 7.
    gizmo.SetAxisMask(0xFF);
    EXPECT_EQ(gizmo.GetAxisMask(), 7u);
    gizmo.SetSize(-5);
    EXPECT_EQ(gizmo.GetSize(), 0);
    // A step of 0 is raised to 1e-6, the value a new rotator or scaler starts with.
    gizmo.SetStep(0);
    EXPECT_FLOAT_EQ(gizmo.GetStep(), 1e-6f);
    gizmo.SetColor(ZKSmartZkg::SZKLGZkgClr(128, 0, 0, 255));
    const auto colour = gizmo.GetColor();
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{128, 0, 0, 255}));
    const dmat4 moved = Unigine::Math::translate(dvec3(1, 2, 3));
    // Sets the current transform and the reference together, so the delta is the identity and not
    // the translation by (1, 2, 3).
    gizmo.SetObjectTransform(CvtDMat4ToTransf(moved));
    EXPECT_TRUE(gizmo.GetDeltaTransform().identity());
}

// One drag: nothing while hovering or pressing in place, one change per frame
// that moved the object, one end at the release, nothing afterwards.
TEST_F(Manipulator, ObserverHearsEachChangeAndOneEndPerDrag) {
    IZKUNEditorManipulator& gizmo = HoverMoveArrow();
    Press();
    EXPECT_TRUE(m_observer.calls.empty());
    MoveTo(AlongArrow(0.3));
    // The reference is still the starting identity and 0.3 lies on the default 0.1 lattice, so the
    // delta equals the mouse travel.
    const dmat4 delta = CvtTransfToDMat4(gizmo.GetDeltaTransform());
    ExpectNear(delta, Unigine::Math::translate(dvec3(0.3, 0, 0)), 1e-6, "delta while dragging");
    MoveTo(AlongArrow(0.6));
    // The button is down but the mouse rests: the two moves account for both calls, and this frame
    // must add none.
    Frame();
    EXPECT_EQ(m_observer.calls, (std::vector<std::string>{"changed", "changed"}));
    // The observer re-bases the gizmo when the drag ends.
    m_observer.onFinished = [&gizmo]() { gizmo.SetObjectTransform(gizmo.GetObjectTransform()); };
    Release();
    Frame();
    MoveTo(dvec3(5, 5, 0));
    EXPECT_EQ(m_observer.calls, (std::vector<std::string>{"changed", "changed", "finished"}));
    // The hook made the final transform the new reference, so the delta is the identity again
    // while the object stays at 0.6.
    EXPECT_TRUE(gizmo.GetDeltaTransform().identity());
    ExpectNear(ObjectTransform(), Unigine::Math::translate(dvec3(0.6, 0, 0)), 1e-6, "after the drag");
}

TEST_F(Manipulator, AReleaseEndsTheDragOnceWhereverTheMouseIs) {
    for (bool overHandle : {true, false}) {
        SCOPED_TRACE(overHandle);
        // Both passes share the observer, and the ends are counted per drag.
        m_observer.calls.clear();
        HoverMoveArrow();
        Press();
        MoveTo(overHandle ? m_arrow : dvec3(5, 5, 0));
        Release();
        // One more frame after the release would bring out a second end.
        Frame();
        // The pull to the corner may report changes first, so the test looks at the last call and
        // counts the ends.
        EXPECT_EQ(m_observer.calls.back(), "finished");
        EXPECT_EQ(std::count(m_observer.calls.begin(), m_observer.calls.end(), "finished"), 1);
        // Moving without a button sends nothing.
        const size_t calls = m_observer.calls.size();
        MoveTo(m_arrow);
        MoveTo(dvec3(5, 5, 0));
        EXPECT_EQ(m_observer.calls.size(), calls);
    }
}

TEST_F(Manipulator, ADoubleClickOnAHandleActsAsALeftPress) {
    HoverMoveArrow();
    Unigine::App::get()->buttonPress(8);
    Frame();
    EXPECT_EQ(Unigine::Gui::get()->getMouseButton(), 1);
}

TEST_F(Manipulator, APressOnAnotherWidgetDoesNotDrag) {
    IZKUNEditorManipulator& gizmo = HoverMoveArrow();
    const Unigine::Ptr<Unigine::Gui> gui = Unigine::Gui::get();
    const auto panel = Unigine::WidgetCanvas::create(gui);
    panel->setWidth(40);
    panel->setHeight(40);
    // Centres the 40 by 40 panel on the arrow pixel, so the press lands on the panel and not on
    // the handle beneath it.
    panel->setPosition(int(m_arrow.x) - 20, int(m_arrow.y) - 20);
    gui->addChild(panel, Unigine::Gui::ALIGN_LEFT | Unigine::Gui::ALIGN_TOP);
    Press();
    // Moves the mouse 0.3 along the arrow and runs the GUI and then the gizmo by hand; had the
    // press reached the handle, the object would now be at x = 0.3.
    Unigine::App::get()->setMouse(int(AlongArrow(0.3).x), int(AlongArrow(0.3).y));
    gui->update();
    gizmo.Update();
    EXPECT_TRUE(CvtTransfToDMat4(gizmo.GetObjectTransform()) == dmat4());
    EXPECT_TRUE(m_observer.calls.empty());
    // Taken off the shared GUI so that the panel does not catch the mouse later.
    gui->removeChild(panel);
    panel->setWidth(0);
}

// Behind the camera, invisible or of no size the gizmo draws and picks
// nothing; a drag under way is dropped without an end.
TEST_F(Manipulator, GizmosOutOfSightNeitherDrawNorReact) {
    IZKUNEditorManipulator& gizmo = HoverMoveArrow();
    EXPECT_GT(DrawnItems(), 0);
    Press();
    MoveTo(AlongArrow(0.3));
    // The eye sits at -0.1 times the usual position and looks on towards -1 times it, away from
    // the origin, so the gizmo is behind the camera while the button is still down.
    LookFrom(dvec3(-EyeX, -EyeY, -EyeZ) * 0.1, dvec3(-EyeX, -EyeY, -EyeZ));
    MoveTo(m_arrow);
    EXPECT_EQ(DrawnItems(), 0);
    EXPECT_FALSE(gizmo.IsActive());
    Release();
    // The drag was dropped when the gizmo went out of sight, so the release has nothing to end.
    EXPECT_EQ(m_observer.calls, std::vector<std::string>{"changed"});

    LookFrom(dvec3(EyeX, EyeY, EyeZ));
    gizmo.SetVisible(false);
    // The dropped drag keeps its 0.3 of travel, so the mouse is aimed at the object's present
    // position.
    MoveTo(PixelOf(CvtTransfToDMat4(gizmo.GetObjectTransform()).getTranslate()));
    EXPECT_EQ(DrawnItems(), 0);
    EXPECT_FALSE(gizmo.IsActive());

    gizmo.SetVisible(true);
    // The mouse still rests on the centre, the very point the handles shrink to, and even so none
    // may be picked.
    gizmo.SetSize(0);
    Frame();
    EXPECT_FALSE(gizmo.IsActive()) << "collapsed handles are never under the mouse";
}
