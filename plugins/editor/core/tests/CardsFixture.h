#pragma once

// The editor's main page in a window beside the engine's, over the floor and
// card controllers of a view-controller manager registered with the kernel,
// on the business scene of the engine and business plug-ins; input reaches
// the page as a user's would.
#include <QPoint>
#include <QQuickItem>
#include <QString>

#include "plugins/biz/tests/SceneFixture.h"

namespace Terrix {
class CFloorMatchedCtrl;
class CFloorTreeController;
class CInfoCardController;
}  // namespace Terrix

class QQuickView;

class EditorCards : public BizScene {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static Terrix::CInfoCardController& Card();
    static Terrix::CFloorMatchedCtrl& FloorMatch();
    static Terrix::CFloorTreeController& FloorTree();
    static QQuickView& Page();
    // The page's item of that object name; fails the test without one.
    static QQuickItem* Item(const QString& name);
    static void ClickItem(const QString& name, Qt::KeyboardModifiers modifiers = {});
    // Replaces the field's text by the typed text (ASCII) and presses Return.
    static void TypeInto(const QString& name, const QString& text);
    // The page hides while the engine's pixels are read.
    static void ShowPage(bool shown);
    // A BIM project "BIM", made once, whose model "North" has the floors 1F
    // and B1 and whose model "South" has 一层 and RF; its GUID text, and a model's.
    static QString BimProjectGuid();
    static QString ModelGuid(int index);
    // The scene project's component bound to the BIM project, made once and kept.
    static QORA::UNIGINE::IComp* BimReference();
};
