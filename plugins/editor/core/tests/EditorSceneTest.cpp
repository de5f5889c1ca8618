// The editor's component arrays and tree deletion in the engine view, with
// the business framework's selector, message boxes and undo manager: copies
// and deletions read back from the component manager, the model database and
// the screen, and undone and redone through the kernel's undo manager.
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "framework/utility/CTreeModel.h"
#include "platform/format/SZKFTGuid.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/CCompArrayMgr.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CompTreeLinks.h"
#include "plugins/editor/core/TopDownView.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

template <class T>
T* Registered(const char* name) {
    // Null both when the name is not registered and when the object is of another type, so callers
    // test the result.
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

// The item a click at the scene point reaches: the topmost visible one there.
QQuickItem* TopItemAt(QQuickItem* root, const QPointF& scenePoint) {
    // childAt looks just one level down and takes the point in the item's own coordinates, so the
    // scene point is mapped anew at each step. The walk ends at an item without a visible child
    // there, which may be the root itself.
    QQuickItem* item = root;
    while (QQuickItem* child = item->childAt(item->mapFromScene(scenePoint).x(), item->mapFromScene(scenePoint).y()))
        item = child;
    return item;
}

// Answers each question box the way the user is said to: by a click on its button.
class BoxAnswers : public BIZHUB::BizUtilObserver {
public:
    void OnDialogOpen() override {
        // The click is put off by a timer so that this notification returns first and the box can
        // come up.
        QTimer::singleShot(100, [this] { Answer(); });
    }
    void Answer() {
        // Looked up on each try, because the box may have closed since the timer was started;
        // without manager, view or button there is simply no hit.
        auto* boxes = Registered<BIZHUB::IMessageBoxMgr>("MessageBoxMgr");
        QQuickView* view = boxes ? boxes->GetView() : nullptr;
        QQuickItem* button =
            view && view->rootObject() ? view->rootObject()->findChild<QQuickItem*>(answer) : nullptr;
        const QPointF centre =
            button ? button->mapToScene(QPointF(button->width() / 2, button->height() / 2)) : QPointF();
        // Until the box is laid out its buttons lie on each other: a click would reach the top one.
        QQuickItem* hit = button && button->isVisible() ? TopItemAt(view->contentItem(), centre) : nullptr;
        // A hit on something inside the button, such as its label, counts as the button. Otherwise
        // it tries again in 100 ms, but just while the box is visible, so the retries end once it
        // closes.
        if (!hit || (hit != button && !button->isAncestorOf(hit))) {
            if (boxes && boxes->IsVisible()) QTimer::singleShot(100, [this] { Answer(); });
            return;
        }
        // Noted before the click is sent, so a click given twice appears twice: the list counts
        // clicks, not answered boxes.
        clicked.append(answer);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        // A click a busy machine delivered before the box took input is given again.
        QTimer::singleShot(500, [this] {
            // Half a second later a box still visible is answered once more, with whatever answer
            // is set by then.
            auto* shown = Registered<BIZHUB::IMessageBoxMgr>("MessageBoxMgr");
            if (shown && shown->IsVisible()) Answer();
        });
    }
    // The object name of the button, by which findChild looks it up. A test sets it before it
    // causes the question.
    QString answer = "yes";
    QStringList clicked;  // the buttons clicked, in order
};

class EditorScene : public BizScene {
protected:
    static void SetUpTestSuite() {
        BizScene::SetUpTestSuite();
        QORA::IFramework* framework = QORA::GetFramework();
        // The managers outlive the suite, so a second run in the same process must not register
        // them again or add the observer twice, which would click each box twice.
        if (framework->GetMgrObject(QStringLiteral("EDITORCOMP_MGR"))) return;
        framework->RegisterMgrObject(new Terrix::CCompMgr);
        framework->RegisterMgrObject(new Terrix::CCompArrayMgr);
        Terrix::SetCompTreeLinks();
        if (auto* undo = Registered<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName))
            undo->SetEnable(true);
        if (auto* boxes = Registered<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->AddObserver(&answers);
    }
    void SetUp() override {
        BizScene::SetUp();
        editorComps = Terrix::GetEditorCompMgr();
        arrays = Registered<Terrix::CCompArrayMgr>("COMPARRAY_MGR");
        // Stops the test before the null pointers are used below. gtest still calls TearDown after
        // this.
        ASSERT_TRUE(editorComps && arrays);
        // The component manager works on the fixture's own tree and selection, so a test can read
        // both directly.
        editorComps->setCompModel(&tree);
        editorComps->setCompSelModel(&treeSelection);
    }
    void TearDown() override {
        // The tree and its selection die with the fixture while the manager lives on, so it has to
        // let go of them first. This comes before the base TearDown, so the manager no longer
        // holds the tree while the scene is taken down.
        editorComps->setCompModel(nullptr);
        editorComps->setCompSelModel(nullptr);
        BizScene::TearDown();
    }
    void BuildTree() {
        // Takes what the project holds at this moment; a component added later gets its row just
        // through the code under test.
        QList<IComp*> all;
        Comps()->GetAllComps(ProjGuid(), all, QString());
        Terrix::BuildCompTree(&tree, all, true);
    }
    QStringList TreeGuids() {
        QStringList guids;
        // Reads the top rows alone; children of an item are not listed.
        for (int row = 0; row < tree.rowCount(); ++row)
            guids << Terrix::GetItemMapValue(tree.item(row), Terrix::ItemKey::kGuid);
        return guids;
    }
    // A model component converted from a box model file, standing at (x, y); shown. Its copies show too.
    IComp* ImportBox(double x, double y) {
        const QString file = "/usr/share/assimp/models/FBX/box.fbx";
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. Callers check the returned pointer.
        EXPECT_TRUE(QFile::exists(file)) << "scripts/setup installs assimp-testmodels";
        const QString out = QString::fromStdString(converted.path().string()) + "/";
        IComp* model = Comps()->ImportModelComp(
            ProjGuid(), file, out, ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(x, y, 0)),
            false);
        // Noted for the clean-up; a failed import returns null and adds nothing.
        if (model) made << model->GetGuid();
        Frames(10);
        return model;
    }
    // The middle of the component's box, as the component manager holds it after loading it again.
    static CZKIMPosition Centre(const QString& guid) {
        // Takes the box of the whole subtree, so the parts of an imported model count too.
        CZKIMBoundingBox box;
        Comps()->GetSubtreeBox(guid, box);
        return box.MiddlePt();
    }
    // The component of the model database, which the project store saves; null when none or removed.
    static ZKSmartDB::IZKDBComp* Stored(const QString& guid) {
        ZKSmartFormat::SZKFTGuid id;
        id.SetText(guid.toStdWString());
        return ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetComp(id);
    }
    static double StoredX(const QString& guid) {
        // Where the stored transform puts the origin, as x. For a component that is not stored it
        // gives -1e9, far off any position used here, so a comparison with it fails instead of
        // passing by chance.
        ZKSmartDB::IZKDBComp* stored = Stored(guid);
        return stored ? (CZKIMPosition(0, 0, 0) * stored->GetTransf()).GetX() : -1e9;
    }
    // The selector's own selection.
    static std::set<std::wstring> Selection() {
        // Turned into a set, so that selections are compared without regard to order.
        QList<QString> guids;
        Selector()->GetSelectedCompIds(guids);
        std::set<std::wstring> ids;
        for (const QString& guid : guids) ids.insert(guid.toStdWString());
        return ids;
    }
    static std::set<std::wstring> IdsOf(const QStringList& guids) {
        std::set<std::wstring> ids;
        for (const QString& guid : guids) ids.insert(guid.toStdWString());
        return ids;
    }
    // The screen at the top of a box of that size standing at (x, y).
    static QColor TopPixel(double x, double y, double size) {
        // The boxes stand on height 0, so the middle of the top face is at z = size. With no box
        // there the same pixel shows what lies behind.
        return Pixel(PixelOf(CZKIMPosition(x, y, size)));
    }
    // Goes through the kernel's undo manager, as the editor's own steps do, and tells whether a
    // step was taken.
    static bool Undo() { return QORA::GetMementoMgr()->Undo(); }
    static bool Redo() { return QORA::GetMementoMgr()->Redo(); }

    // Static because the observer is added once for the suite and has to outlive each test's
    // fixture object.
    static BoxAnswers answers;
    Terrix::CCompMgr* editorComps = nullptr;
    Terrix::CCompArrayMgr* arrays = nullptr;
    // Declared before the selection model, which takes its address when it is built and is
    // destroyed before it.
    NWUTILITY::CTreeModel tree;
    QItemSelectionModel treeSelection{&tree};
    TempDir converted{"editor-array"};
};
BoxAnswers EditorScene::answers;

constexpr double kSize = 2;
// Twice the edge length, so neighbours in a row stand 2 apart and do not touch.
constexpr double kStep = 4;

TEST_F(EditorScene, AnArrayMakesARowOfCopiesAtTheDraggedStepAndUndoTakesThemAway) {
    IComp* source = AddBox(994, 1000, kSize);
    ASSERT_TRUE(source);
    const QString sourceGuid = source->GetGuid();
    // The tree is built before the array starts, so it holds the source's row, after which the
    // copies' rows are to be put.
    BuildTree();
    Selector()->SelectComps(IdsOf({sourceGuid}));

    ASSERT_TRUE(arrays->startCompArray());
    EXPECT_TRUE(arrays->isCompArray());
    // Starting the array already makes one copy; this is the one the user places, and its offset
    // from the source becomes the step.
    ASSERT_EQ(arrays->copies().size(), 1);
    const QString first = arrays->copies().first();
    made << first;
    EXPECT_EQ(Selection(), IdsOf({first})) << "the gizmo stands on the copy";
    EXPECT_EQ(Selector()->GetSelectMode(), 2) << "clicks select nothing while the copy is placed";
    // The user drags the copy one step along x.
    Comps()->TransformComps(
        {first}, ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(kStep, 0, 0)), true, true);

    // The count includes the copy already placed: 3 adds two more, and three copies stand beside
    // the source.
    arrays->createCompArray(3);
    EXPECT_FALSE(arrays->isCompArray());
    EXPECT_EQ(Selection(), IdsOf({sourceGuid}));
    EXPECT_EQ(Selector()->GetSelectMode(), 1);
    QList<IComp*> all;
    // The copies are read from the project and not from the array manager, which has ended its
    // array by now.
    Comps()->GetAllComps(ProjGuid(), all, QString());
    QStringList copies;
    for (IComp* comp : all)
        if (comp->GetGuid() != sourceGuid) copies << comp->GetGuid();
    // Replaces the list, which held just the first copy, so that the ones added by createCompArray
    // are accounted for too.
    made = copies + QStringList{sourceGuid};
    ASSERT_EQ(copies.size(), 3);
    // Takes four rows from the source's on. Both lists are sorted since the order among the copies
    // is left open; that they stand directly after the source is what counts.
    QStringList rows = TreeGuids().mid(TreeGuids().indexOf(sourceGuid), 4), expectedRows = copies;
    rows.sort();
    expectedRows << sourceGuid;
    expectedRows.sort();
    EXPECT_EQ(rows, expectedRows) << "the copies' items follow the source's";
    // Copy k stands k steps from the source.
    const auto expectRow = [&] {
        // Offsets are sorted because the project lists the copies in no agreed order. With a step
        // of 4 the source at 994 gives 4, 8 and 12, so the copies stand at 998, 1002 and 1006.
        QList<double> xs;
        for (const QString& copy : copies) {
            xs << Centre(copy).GetX() - Centre(sourceGuid).GetX();
            EXPECT_NEAR(Centre(copy).GetY(), 1000, 1e-6);
        }
        std::sort(xs.begin(), xs.end());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(xs[k], (k + 1) * kStep, 1e-6) << k;
    };
    expectRow();

    // One step undoes the whole row, and redoes it.
    ASSERT_TRUE(Undo());
    // Looked up by guid, since the pointers gathered before the undo may no longer be valid. Redo
    // has to bring the copies back under the same guids and at the same places.
    for (const QString& copy : copies) EXPECT_EQ(Comps()->GetComp(copy), nullptr);
    EXPECT_NE(Comps()->GetComp(sourceGuid), nullptr);
    ASSERT_TRUE(Redo());
    for (const QString& copy : copies) EXPECT_NE(Comps()->GetComp(copy), nullptr);
    expectRow();
}

TEST_F(EditorScene, TheCopiesOfAModelShowAlongTheRowUntilUndone) {
    IComp* source = ImportBox(994, 1000);
    ASSERT_TRUE(source) << Comps()->LastError().toStdString();
    const QString sourceGuid = source->GetGuid();
    CZKIMBoundingBox box;
    Comps()->GetSubtreeBox(sourceGuid, box);
    // Twice the model's width, so a gap of one width lies between neighbours. A model 2 wide gives
    // a step of 4, and the third copy stands 12 along.
    const double step = 2 * (box.HighPt().GetX() - box.LowPt().GetX());
    const CZKIMPosition top(box.MiddlePt().GetX() + 3 * step, box.MiddlePt().GetY(), box.HighPt().GetZ());
    // Read before the third copy exists; it is the colour the pixel must go back to after the
    // undo.
    const QColor background = Pixel(PixelOf(top));
    Selector()->SelectComps(IdsOf({sourceGuid}));
    ASSERT_TRUE(arrays->startCompArray());
    const QString first = arrays->copies().value(0);
    Comps()->TransformComps(
        {first}, ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(step, 0, 0)), true, true);
    arrays->createCompArray(3);
    QList<IComp*> all;
    Comps()->GetAllComps(ProjGuid(), all, QString());
    // Filled anew from the project, with the source and its three copies, which is why four are
    // expected.
    made.clear();
    for (IComp* comp : all) made << comp->GetGuid();
    ASSERT_EQ(made.size(), 4);
    QList<double> storedSteps;
    for (const QString& guid : made)
        if (guid != sourceGuid) storedSteps << (StoredX(guid) - StoredX(sourceGuid)) / step;
    std::sort(storedSteps.begin(), storedSteps.end());
    ASSERT_EQ(storedSteps.size(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(storedSteps[k], k + 1, 1e-6) << "stored copy " << k;
    Frames(10);
    const QColor shown = Pixel(PixelOf(top));
    EXPECT_NE(shown, background) << "the third copy stands three steps along";
    ASSERT_TRUE(Undo());
    Frames(10);
    EXPECT_EQ(Pixel(PixelOf(top)), background);
    // After the undo the source alone is still stored; the copies must be gone from the database
    // as well as from the screen.
    for (const QString& guid : made) EXPECT_EQ(Stored(guid) != nullptr, guid == sourceGuid);
    ASSERT_TRUE(Redo());
    Frames(10);
    EXPECT_EQ(Pixel(PixelOf(top)), shown);
}

TEST_F(EditorScene, WhileTheCopyIsPlacedOnlyTheHorizontalHandlesOfTheMoveGizmoTakeTheMouse) {
    BIZHUB::ISceneManipulatorMgr* gizmos = SceneMgr()->GetManipulatorMgr(true).get();
    gizmos->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::Move);
    // Seen from the side, the vertical handle stands apart from the horizontal ones on screen.
    ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
    ASSERT_TRUE(engine);
    // Camera position and direction are kept here and put back at the end, since the engine is
    // shared with the other tests.
    const CZKIMPosition eye = engine->GetCameraPosition();
    CZKIMVector look, lookUp;
    engine->GetCameraDirection(look, lookUp);
    // From low down at y = 970, looking along y with z up, the x axis runs across the screen and
    // the z axis up it, while y points into the picture.
    engine->SetCameraPosition(CZKIMPosition(1004, 970, 1));
    engine->SetCameraDirection(CZKIMVector(0, 1, 0), CZKIMVector(0, 0, 1));
    IComp* source = ImportBox(1000, 996);
    ASSERT_TRUE(source) << Comps()->LastError().toStdString();
    Selector()->SelectComps(IdsOf({source->GetGuid()}));
    ASSERT_TRUE(arrays->startCompArray());
    const QString copy = arrays->copies().value(0);
    made << copy;
    // Gives the gizmo some frames to appear on the new copy before its handles are hovered over.
    Frames(5);
    // The screen direction of a handle and a point out along its arrow from the copy's centre,
    // clear of the plane squares near the centre.
    const auto direction = [&](const CZKIMVector& axis) {
        // Projects the centre and a point one unit along the axis and scales the difference to
        // length 1, so the grip is 60 pixels out whatever the camera distance. An axis pointing
        // straight at the camera would have no direction.
        const QPointF along = QPointF(PixelOf(Centre(copy) + axis) - PixelOf(Centre(copy)));
        return along / std::hypot(along.x(), along.y());
    };
    const auto grip = [&](const CZKIMVector& axis) {
        return PixelOf(Centre(copy)) + (direction(axis) * 60).toPoint();
    };
    const auto takesTheMouse = [&](const CZKIMVector& axis) {
        // Moves without a button, so this is hovering: a handle that takes the mouse makes the
        // gizmo report that it is manipulating, even before a press.
        Move(grip(axis), Qt::NoButton);
        Frames(5);
        return gizmos->IsManipulating();
    };
    const CZKIMVector x(1, 0, 0), z(0, 0, 1);
    EXPECT_TRUE(takesTheMouse(x));
    EXPECT_FALSE(takesTheMouse(z)) << "no vertical move while the copy is placed";
    // The user drags the x handle: the copy moves along x.
    const double before = Centre(copy).GetX();
    // Start and direction are fixed before the drag, because the centre they are worked out from
    // moves with the copy.
    const QPoint start = grip(x);
    const QPointF unit = direction(x);
    // The check on z left the mouse on the vertical handle, so it has to hover over x again before
    // the press.
    EXPECT_TRUE(takesTheMouse(x));
    Press(start);
    // Ten moves of 10 pixels each, 100 in all, with the button held. How far that is in the scene
    // depends on the view, so the check below just asks for more than half a unit.
    for (int step = 1; step <= 10; ++step) Move(start + (unit * 10 * step).toPoint(), Qt::LeftButton);
    Release(start + (unit * 100).toPoint());
    EXPECT_GT(Centre(copy).GetX(), before + 0.5);
    arrays->finishCompArray();
    // Ending the array selects the source again, so the kept copy is selected anew to bring the
    // gizmo back to it.
    Selector()->SelectComps(IdsOf({copy}));
    Frames(5);
    EXPECT_TRUE(takesTheMouse(z)) << "all axes again once the array ends";
    gizmos->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::None);
    engine->SetCameraPosition(eye);
    engine->SetCameraDirection(look, lookUp);
}

TEST_F(EditorScene, EndingAnArrayOtherwiseKeepsTheFirstCopyOrNone) {
    // The count is used by the create endings alone. 0 and 101 are out of range and make no
    // further copies, yet the placed copy stays; 1 is in range and is already met by that copy.
    const struct {
        const char* ending;
        int count;
        int copiesLeft;
    } cases[] = {
        {"cancel", 0, 0}, {"finish", 0, 1}, {"create 0", 0, 1}, {"create 101", 101, 1}, {"create 1", 1, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.ending);
        IComp* source = AddBox(1000, 1004, kSize);
        ASSERT_TRUE(source);
        const QString sourceGuid = source->GetGuid();
        Selector()->SelectComps(IdsOf({sourceGuid}));
        ASSERT_TRUE(arrays->startCompArray());
        const QString first = arrays->copies().value(0);
        // Noted even for the cancel case, where the copy is gone by the time the list is deleted.
        made << first;
        if (QString(each.ending) == "cancel")
            arrays->cancleCompArray();
        else if (QString(each.ending) == "finish")
            arrays->finishCompArray();
        else
            arrays->createCompArray(each.count);
        EXPECT_FALSE(arrays->isCompArray());
        EXPECT_EQ(Selection(), IdsOf({sourceGuid}));
        EXPECT_EQ(Comps()->GetComp(first) != nullptr, each.copiesLeft == 1);
        QList<IComp*> all;
        Comps()->GetAllComps(ProjGuid(), all, QString());
        // Counts the whole project: the source plus the kept copy, if there is one. This shows
        // that 101 has not made a row.
        EXPECT_EQ(all.size(), 1 + each.copiesLeft);
        // Each case begins with an empty project, as a component left over would upset the count
        // in the next one.
        Comps()->DeleteComps(made, false);
        made.clear();
    }
    // Without one selected component there is no array: two that are no group, or one deleted since.
    IComp* left = AddBox(996, 1008, kSize);
    IComp* right = AddBox(1004, 1008, kSize);
    ASSERT_TRUE(left && right);
    // Two components selected at once, which must be refused without starting an array.
    Selector()->SelectComps(Ids({left, right}));
    EXPECT_FALSE(arrays->startCompArray());
    EXPECT_FALSE(arrays->isCompArray());
    Selector()->SelectComps(Ids({left}));
    Comps()->DeleteComps({left->GetGuid()}, true);
    EXPECT_FALSE(arrays->startCompArray());
    EXPECT_FALSE(arrays->isCompArray());
}

TEST_F(EditorScene, DeletingATreeSelectionByTheDeleteKeyTakesTheComponentOutOfTheSceneUntilUndone) {
    IComp* kept = AddBox(996, 1000, kSize);
    IComp* gone = AddBox(1004, 1000, kSize);
    ASSERT_TRUE(kept && gone);
    const QString goneGuid = gone->GetGuid();
    // Taken at x = 1010, beyond both boxes, as the colour to expect once the box at 1004 is gone.
    const QColor ground = TopPixel(1010, 1000, kSize);
    const QColor shown = TopPixel(1004, 1000, kSize);
    // If box and ground looked alike, the pixel checks further down would prove nothing.
    ASSERT_NE(shown, ground);
    BuildTree();
    ASSERT_EQ(tree.rowCount(), 2);
    // Selected in the tree and not through the scene's selector, since the deletion is to work
    // from the tree's selection.
    treeSelection.select(tree.item(TreeGuids().indexOf(goneGuid))->index(), QItemSelectionModel::Select);

    // The Delete key, as the editor context takes it from the edit frame; declined first, then agreed.
    Terrix::CEditorContextMgr context;
    // A question box still up from before would take the clicks meant for the one asked here.
    if (auto* boxes = Registered<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->Close();
    QWidget frame;
    // A plain widget does for the edit frame: the context sees the key as an event filter, before
    // the widget does.
    frame.installEventFilter(&context);
    const auto pressDelete = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&frame, &press);
    };
    // The observer is shared by the suite, so clicks from earlier tests are dropped; the list goes
    // into the failure message below.
    answers.clicked.clear();
    answers.answer = "no";
    pressDelete();
    // Declining must leave both the component and the tree selection, which the second press
    // needs.
    EXPECT_NE(Comps()->GetComp(goneGuid), nullptr);
    EXPECT_TRUE(treeSelection.hasSelection());
    answers.answer = "yes";
    pressDelete();
    Frames(10);
    EXPECT_EQ(Comps()->GetComp(goneGuid), nullptr)
        << "buttons clicked: " << answers.clicked.join(", ").toStdString()
        << "; tree selection left: " << treeSelection.hasSelection();
    // The deletion has to show in four places: component manager, model database, tree and screen.
    EXPECT_EQ(Stored(goneGuid), nullptr);
    EXPECT_EQ(TreeGuids(), QStringList{kept->GetGuid()});
    EXPECT_EQ(TopPixel(1004, 1000, kSize), ground);

    ASSERT_TRUE(Undo());
    Frames(10);
    // Undo brings the component back under its old guid, so it is looked up anew; the pointer from
    // before the deletion is not used again.
    ASSERT_NE(Comps()->GetComp(goneGuid), nullptr);
    EXPECT_NE(Stored(goneGuid), nullptr);
    EXPECT_NEAR(Centre(goneGuid).GetX(), 1004, 1e-6);
    EXPECT_EQ(TopPixel(1004, 1000, kSize), shown);
    ASSERT_TRUE(Redo());
    Frames(10);
    EXPECT_EQ(Comps()->GetComp(goneGuid), nullptr);
    EXPECT_EQ(TopPixel(1004, 1000, kSize), ground);
    // The test ends with the deletion redone, so this component no longer exists and needs no
    // clean-up.
    made.removeAll(goneGuid);
}

// Last: the camera stays above the scene afterwards.
TEST_F(EditorScene, TheTopDownViewLooksStraightDownFromTheSameDistance) {
    ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(AddBox(1000, 1000, 4)) << "something to look at under the centre";
    CZKIMPosition under;
    const QPoint centre = Widget()->rect().center();
    // Finds the scene point in the middle of the view, which is what the camera should stand over
    // afterwards. Without a box there the pick might hit nothing.
    ASSERT_TRUE(engine->PickPoint(centre.x(), centre.y(), under));
    const CZKIMPosition eye = engine->GetCameraPosition();
    CZKIMVector look, lookUp;
    engine->GetCameraDirection(look, lookUp);
    // Measured before the view changes, as the camera should keep this distance while it moves
    // above the point.
    const double distance = eye.DistToPt(under);
    ASSERT_TRUE(Terrix::SetTopDownView(Widget()));
    CZKIMVector direction, up;
    engine->GetCameraDirection(direction, up);
    EXPECT_NEAR(direction.GetZ(), -1, 1e-6);
    const CZKIMPosition camera = engine->GetCameraPosition();
    EXPECT_NEAR(camera.GetX(), under.GetX(), 1e-3);
    EXPECT_NEAR(camera.GetY(), under.GetY(), 1e-3);
    // With the picked point at height 4 and the eye 30 away from it, the camera must end at height
    // 34.
    EXPECT_NEAR(camera.GetZ(), under.GetZ() + distance, 1e-3);
    // The next fixture looks from where this one started.
    engine->SetCameraPosition(eye);
    engine->SetCameraDirection(look, lookUp);
}

}  // namespace
