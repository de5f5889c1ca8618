// The message boxes as a user meets them: shown over the main window,
// answered by clicks on their buttons while the caller waits.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "framework/kernel/IBizMgr.h"
#include "plugins/biz/tests/BizPlugFixture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

namespace {

// Limit in milliseconds for the waits on what the window system does in its own time, such as
// exposing, painting or moving a box.
constexpr int kBoxWaitMs = 10000;

// Each test has its own counter registered with the box manager, so a test can compare how many
// boxes were announced as opened and as closed since its start.
class MessageBoxes : public BizPlug {
protected:
    void SetUp() override {
        BizPlug::SetUp();
        // A fatal failure in the base SetUp leaves only that function. Without this check the code
        // would go on to use a box manager that may not have been set up.
        if (HasFatalFailure()) return;
        Boxes()->AddObserver(&counter);
    }
    void TearDown() override {
        // Closing comes first, so that a box left open by a failed test does not stay up for the
        // next one. The counter is a member of the fixture and dies with it, so it must be taken
        // off the manager before that.
        Boxes()->Close();
        Boxes()->RemoveObserver(&counter);
        BizPlug::TearDown();
    }
    static QRect MainWindowRect() { return Biz()->GetViewContext()->GetMainWindow()->geometry(); }
    static QQuickView* View() { return Boxes()->GetView(); }
    // Searches the item tree of the box now in the view by object name. findChild gives null for
    // an unknown name, so the visibility checks below also rely on hidden buttons staying in the
    // tree.
    static QQuickItem* Item(const char* name) { return View()->rootObject()->findChild<QQuickItem*>(name); }

    DialogCounter counter;
};

}  // namespace

TEST_F(MessageBoxes, AQuestionWaitsForTheClickedAnswer) {
    struct Case {
        const char* click;
        const char* noText;
        const char* cancelText;
        int answer;
    };
    // The numbers are the results of QuestionWithCancel: 1 for yes, 2 for no and 0 for cancel. All
    // three buttons have a text here, so each one can be clicked.
    for (const Case& c :
         {Case{"yes", "No", "Cancel", 1}, Case{"no", "No", "Cancel", 2}, Case{"cancel", "No", "Cancel", 0}}) {
        // The click has to be arranged before the question is asked, because the call on the next
        // line does not return until the box is answered.
        ClickWhenShown(c.click);
        EXPECT_EQ(Boxes()->QuestionWithCancel("Save", "Save the project?", "Yes", c.noText, c.cancelText),
                  c.answer)
            << c.click;
        EXPECT_FALSE(Boxes()->IsVisible());
    }
    ClickWhenShown("no");
    EXPECT_FALSE(Boxes()->Question("Delete", "Delete it?", "Yes", "No"));
    // Three rounds of the loop and the question after it make four boxes, each opened and closed
    // once.
    EXPECT_EQ(counter.opened, 4);
    EXPECT_EQ(counter.closed, 4);

    // Without a no text, one button.
    WhenShown("yes", [] {
        // These checks must run in the callback, since the box is up only while Question waits
        // below. The click at the end is what lets that call return.
        EXPECT_FALSE(Item("no")->isVisible());
        EXPECT_FALSE(Item("cancel")->isVisible());
        Click(View(), "yes");
    });
    EXPECT_TRUE(Boxes()->Question("Notice", "Done.", "OK", ""));
}

TEST_F(MessageBoxes, TwoQuestionsAskedAtOnceEachGetTheirAnswer) {
    // None of the three answers is -1, so a second question that was never asked shows up in the
    // check of inner.
    int inner = -1;
    // While the first waits, a second comes; it shows first, then the first shows again.
    WhenShown("no", [&] {
        // This runs inside the wait of the outer question. The yes click is for the second box;
        // the no click for the first box is armed after the second has been answered, as it could
        // otherwise land on the no button of the second.
        ClickWhenShown("yes");
        inner = Boxes()->QuestionWithCancel("Second", "Second?", "Yes", "No", "");
        ClickWhenShown("no");
    });
    const bool outer = Boxes()->Question("First", "First?", "Yes", "No");
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(outer);
    EXPECT_FALSE(Boxes()->IsVisible());
}

TEST_F(MessageBoxes, ATipShowsCentredOnTheMainWindowAndItsTitleDragsIt) {
    EXPECT_FALSE(Boxes()->IsVisible());
    // ShowTip returns without an answer, unlike Question, so the test itself has to wait for the
    // window before it measures it.
    Boxes()->ShowTip("Tip", "Saved.");
    ASSERT_TRUE(waitUntil([] { return View()->isExposed(); }, kBoxWaitMs));
    const QRect window = MainWindowRect();
    // The box is 360 x 178. Over a main window of 1300 x 800 at (100, 50), for example, its corner
    // is at 100 + 940 / 2 = 570 and 50 + 622 / 2 = 361.
    EXPECT_EQ(View()->geometry(), QRect(window.x() + (window.width() - 360) / 2,
                                        window.y() + (window.height() - 178) / 2, 360, 178));
    const QPoint inside = View()->geometry().topLeft() + QPoint(180, 100);
    EXPECT_TRUE(waitUntil(
        [&] {
            // The whole screen is grabbed, not the view, so the colour also proves that the box is
            // painted and not covered. The point serves directly as a pixel of the image, which
            // needs a primary screen at the origin and a pixel ratio of 1.
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(inside) ==
                   QColor("#323232");
        },
        kBoxWaitMs));

    const QPoint from = View()->position();
    // Positions are relative to the box. From (100, 15) to (130, 25) the pointer goes 30 right and
    // 10 down, which is the shift expected of the window.
    QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(100, 15));
    QTest::mouseMove(View(), QPoint(130, 25));
    // The box followed the pointer, which is where it was pressed in the box again.
    QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_TRUE(waitUntil([&] { return View()->position() == from + QPoint(30, 10); }, kBoxWaitMs))
        << View()->position().x() - from.x() << "," << View()->position().y() - from.y();

    Click(View(), "yes");
    EXPECT_FALSE(Boxes()->IsVisible());
    EXPECT_EQ(counter.opened, 1);
    EXPECT_EQ(counter.closed, 1);
}

TEST_F(MessageBoxes, ATipClosesFromTheCrossOfItsTitleBarAQuestionHasNone) {
    Boxes()->ShowTip("Tip", "Saved.");
    ASSERT_TRUE(waitUntil([] { return View()->isExposed(); }, kBoxWaitMs));
    QQuickItem* cross = Item("close");
    ASSERT_NE(cross, nullptr);
    ASSERT_TRUE(cross->isVisible());
    // The centre of the cross goes from item to view coordinates and then to screen coordinates,
    // which both the screen grab and the X11 click below use.
    const QPoint onCross = View()->mapToGlobal(cross->mapToScene(QPointF(cross->width() / 2, cross->height() / 2)).toPoint());
    // The white title bar on the screen beside the cross.
    EXPECT_TRUE(waitUntil(
        [&] {
            return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(onCross - QPoint(40, 0)) ==
                   QColor("#ffffff");
        },
        kBoxWaitMs));
    // This click goes through the X server instead of being handed to the view as in the drag
    // test, so its effect comes later and the closing has to be waited for.
    ASSERT_TRUE(x11input::click(onCross));
    EXPECT_TRUE(waitUntil([] { return !Boxes()->IsVisible(); }, kBoxWaitMs));
    EXPECT_EQ(counter.closed, 1);

    // A question, of one button too, is answered by its buttons only.
    WhenShown("yes", [] {
        EXPECT_FALSE(Item("close")->isVisible());
        Click(View(), "yes");
    });
    EXPECT_TRUE(Boxes()->Question("Notice", "Done.", "OK", ""));
}

TEST_F(MessageBoxes, ProgressSplashAndSourceBoxesAnnounceEachShow) {
    Boxes()->ShowProgress();
    ASSERT_TRUE(waitUntil([] { return View()->isExposed(); }, kBoxWaitMs));
    // 300 * 0.618 is 185.4, which int() cuts to a height of 185.
    EXPECT_EQ(View()->size(), QSize(300, int(300 * 0.618)));
    // Showing the box again while it is up counts as another opening but not as a closing, so a
    // single Close leaves two opened and one closed.
    Boxes()->ShowProgress();
    Boxes()->Close();
    EXPECT_EQ(counter.opened, 2);
    EXPECT_EQ(counter.closed, 1);

    Boxes()->ShowSplash();
    EXPECT_TRUE(waitUntil([] { return View()->geometry() == MainWindowRect(); }, kBoxWaitMs))
        << View()->width() << "x" << View()->height();
    // The splash is not closed before this. Two progress shows, the splash and this one give the
    // four openings checked at the end.
    Boxes()->ShowSource("qrc:/bizhub/qmls/ProgressMessageBox.qml");
    EXPECT_TRUE(Boxes()->IsVisible());
    Boxes()->Close();
    EXPECT_FALSE(Boxes()->IsVisible());
    EXPECT_EQ(counter.opened, 4);
}
