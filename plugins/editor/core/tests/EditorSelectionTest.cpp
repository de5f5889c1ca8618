// The editor's selection manager, gizmo process and datum-point tools over
// the engine view with the business framework, in one process on a virtual
// X server: the editor's QML component tree in a widget of its own beside
// the engine's window, clicks and drags synthesized on both.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QResource>
#include <QScreen>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "core/db/base/IZKDBProj.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/editorshared/CommonPlugin.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/core/CCompTranslator.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CPosTranslateMgr.h"
#include "plugins/editor/core/CSelectorMgr.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CompTreeLinks.h"
#include "plugins/editor/core/TransfAtPoint.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using Terrix::AdjustTransfAtPoint;
using Terrix::CCompMgr;
using Terrix::CCompTranslator;
using Terrix::CEditorContextMgr;
using Terrix::CPosTranslateMgr;
using Terrix::CSelectorMgr;
using Terrix::CViewControllerMgr;
using Terrix::GetEditorCompMgr;
using Terrix::IController;
using Terrix::IInfoCard;
using Terrix::ISelectorMgr;
using Terrix::NewRecordItem;
namespace CompParam = Terrix::CompParam;
namespace ItemIcon = Terrix::ItemIcon;
namespace ItemKey = Terrix::ItemKey;
namespace NodeType = Terrix::NodeType;
using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::rotate_transf;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using IdSet = std::set<std::wstring>;

// With the two component rows this makes 42 rows, more than the 300-pixel-high tree can show at
// once, so the last row (index kFillerRows + 1, 41) is reached only by scrolling.
constexpr int kFillerRows = 40;

// The cards the selection chose, one line each.
class RecordingCard : public IController, public IInfoCard {
public:
    void InitContext(QQmlContext*) override {}
    void Init() override {}
    void showProjCard() override { lines.append("proj"); }
    void showCompCard(const QString& guid) override { lines.append("comp " + guid); }
    void showMultCompCard(const QStringList& guids) override { lines.append("mult " + guids.join(',')); }
    void showBimModeCompCard(const QString& guid) override { lines.append("bimMode " + guid); }
    void showVxmCompCard(const QString& guid) override { lines.append("vxmComp " + guid); }
    void showVxmProjCard(const QString& guid) override { lines.append("vxmProj " + guid); }
    // Empties the list while returning it, so each check sees only the cards shown since the
    // previous one.
    QStringList Take() { return std::exchange(lines, {}); }
    // The card shown in the end: also the scene selector's observers choose one after a direct call.
    QString TakeLast() {
        // Goes through Take(), so the list is emptied here too. With no card shown the result is a
        // null string, which the cases use to say that the card did not change.
        const QStringList taken = Take();
        return taken.isEmpty() ? QString() : taken.last();
    }
    QStringList lines;
};

// Stands in for the component tree controller: hands the QML tree's
// selection model to the editor's component manager, forwards its changes
// to "SELECTOR_MGR" and takes the transform undo record before each move.
class TreeController : public QObject, public QORA::UNIGINE::ICompObserver {
    Q_OBJECT
public:
    // A variant that holds no item selection model is ignored, and the component manager then
    // keeps the model it had.
    Q_INVOKABLE void setSelModel(const QVariant& model) {
        if (auto* selection = qobject_cast<QItemSelectionModel*>(model.value<QObject*>()))
            GetEditorCompMgr()->setCompSelModel(selection);
    }
    Q_INVOKABLE void compSelectionChanged(const QVariant& selected, const QVariant& deselected,
                                          const QVariant& model) {
        // The manager is looked up on each change, so a change arriving before CSelectorMgr is
        // registered is dropped. This is the way a click in the tree reaches the scene.
        if (auto* selector = BIZHUB::FindMgr<ISelectorMgr>("SELECTOR_MGR"))
            selector->onTreeSelectionChanged(selected, deselected, model, false);
    }
    Q_INVOKABLE void doubleClicked(const QVariant&, const QVariant&) {}
    // Called on both sides of a change. Only the call before it may record, since afterwards the
    // old transform is gone and undo would have nothing to go back to.
    void OnTransfChanged(const QStringList& guids, bool before) override {
        if (before) Terrix::RecordTransformOfComps(guids);
    }
};

// The editor context without its frame and project opening.
class BareEditorContext : public CEditorContextMgr {
public:
    bool PostInit() override { return true; }
};

// The names compModel and compControl are context properties that must be set before the page is
// loaded, and compTreeView is the object name by which TreeView() finds the tree. The size written
// here gives way to the widget's, as the root object is resized to it.
const char* const kTreePage = R"(
import QtQuick 2.15
import "qrc:/EditorAddin/qmls"
Item {
    width: 300
    height: 300
    EditorTree { objectName: "compTreeView"; anchors.fill: parent; model: compModel; controller: compControl }
}
)";

// What the tests share, made once and never deleted here, because the QML engine, the component
// manager and the observer list are given bare pointers to the model and the controller.
struct EditorParts {
    // Not owned: the object is held by the shared pointer handed to the controller manager, and
    // this pointer is good only as long as that holds it.
    RecordingCard* card = nullptr;
    TreeController controller;
    NWUTILITY::CTreeModel model;
    std::unique_ptr<QQuickWidget> tree;
    TempDir temp{"editor-scene"};
    // Filled by the QML engine's signal while a page loads and while tests run. TearDown() turns
    // the entries into failures and empties the list.
    QList<QQmlError> warnings;
};
// Null until the suite is first set up; also the mark that the managers are already registered.
EditorParts* parts = nullptr;

// The tests share one set of managers, one tree and one component manager, so a test that enables
// undo, picks a gizmo or enters a datum mode has to put that back before it ends.
class SelectionScene : public BizScene {
protected:
    static void SetUpTestSuite() {
        // The framework calls this again when the suite is repeated in one process. Returning here
        // keeps the managers from being registered a second time.
        if (parts) return;
        // Made before the business main window exists, so it places no window.
        auto* context = new BareEditorContext;
        BizScene::SetUpTestSuite();
        parts = new EditorParts;
        // Without a component manager nothing more can be built, and the card and the tree stay
        // null. SetUp() touches them only after the base fixture has come through without a fatal
        // failure.
        if (!Comps()) return;
        QORA::IFramework* framework = QORA::GetFramework();
        // Registered ahead of the rest because GetEditorCompMgr() is used further down to give it
        // the model, and the tree hands it the selection model as soon as the page loads.
        framework->RegisterMgrObject(new CCompMgr);
        Terrix::SetCompTreeLinks();
        auto* controllers = new CViewControllerMgr;
        framework->RegisterMgrObject(controllers);
        // The bare pointer is kept before the local shared pointer goes out of scope, so that
        // tests can read the recorded lines.
        auto card = std::make_shared<RecordingCard>();
        parts->card = card.get();
        controllers->addController(card);
        framework->RegisterMgrObject(context);
        framework->RegisterMgrObject(new CPosTranslateMgr);
        framework->RegisterMgrObject(new CSelectorMgr);
        // The observer is a member of parts, which outlives the tests, so it is never
        // unregistered.
        Comps()->AddCompObserver(&parts->controller, 5);
        GetEditorCompMgr()->setCompModel(&parts->model);

        // Written next to the test's executable before CommonPlugin::init() runs. WriteOnly
        // truncates, so whatever a former run left there is replaced by an empty JSON object.
        QFile config(QCoreApplication::applicationDirPath() + "/editorConfig.json");
        if (config.open(QIODevice::WriteOnly)) config.write("{}");
        config.close();
        EditorShared::CommonPlugin::init();
        Terrix::RegisterMouseAreaType();
        // The page imports a qrc directory, so the resource file has to be registered before
        // setSource() loads the page; otherwise the import fails and the widget never becomes
        // Ready.
        QResource::registerResource(ZK_EDITOR_RCC);
        const QString page = QString::fromStdString((parts->temp.path() / "Tree.qml").string());
        QFile file(page);
        file.open(QIODevice::WriteOnly);
        file.write(kTreePage);
        file.close();
        parts->tree = std::make_unique<QQuickWidget>();
        QQuickWidget& tree = *parts->tree;
        // Warnings are collected instead of printed. The connection is made before setSource(), so
        // those raised while the page loads are caught too.
        tree.engine()->setOutputWarningsToStandardError(false);
        QObject::connect(tree.engine(), &QQmlEngine::warnings,
                         [](const QList<QQmlError>& list) { parts->warnings += list; });
        // Both properties must exist before setSource(), since the page's bindings are evaluated
        // on loading and an unknown name would raise a QML warning, which counts as a failure.
        tree.rootContext()->setContextProperty("compModel", &parts->model);
        tree.rootContext()->setContextProperty("compControl", &parts->controller);
        tree.setResizeMode(QQuickWidget::SizeRootObjectToView);
        tree.setSource(QUrl::fromLocalFile(page));
        tree.setGeometry(1300, 0, 300, 300);
        tree.show();
    }
    void SetUp() override {
        BizScene::SetUp();
        // An ASSERT in the base SetUp() leaves only that function, so the failure has to be asked
        // for here before the tree is touched.
        if (HasFatalFailure()) return;
        ASSERT_EQ(parts->tree->status(), QQuickWidget::Ready);
        // Drops the cards chosen while the scene was being set up, so a test's first Take() holds
        // only its own.
        parts->card->Take();
    }
    void TearDown() override {
        // The rows go first, so that a warning raised by removing them is still reported by the
        // loop below, under the test that caused it.
        parts->model.clear();
        for (const QQmlError& warning : parts->warnings) ADD_FAILURE() << warning.toString().toStdString();
        parts->warnings.clear();
        BizScene::TearDown();
    }

    // Dereferenced without a check: this relies on SetUpTestSuite() having registered the manager
    // under exactly this name. The same holds for SelectorMgr().
    static CPosTranslateMgr& Datum() { return *BIZHUB::FindMgr<CPosTranslateMgr>("POSTRANSLATE_MGR"); }
    static ISelectorMgr& SelectorMgr() { return *BIZHUB::FindMgr<ISelectorMgr>("SELECTOR_MGR"); }
    static IdSet Selected() {
        IdSet ids;
        Selector()->GetSelection(ids);
        return ids;
    }
    // The selection as the selector stores it (the engine's may be an outline of other components).
    static IdSet Stored() {
        QList<QString> guids;
        Selector()->GetSelectedCompIds(guids);
        IdSet ids;
        for (const QString& guid : guids) ids.insert(guid.toStdWString());
        return ids;
    }
    // The shown name takes only the first four characters of the GUID, so all the filler rows read
    // alike ("fill") and only the GUID tells them apart.
    static QStandardItem* Row(const QString& guid) {
        return NewRecordItem({{ItemKey::kGuid, guid},
                              {ItemKey::kName, "构件 " + guid.left(4)},
                              {ItemKey::kNodeType, NodeType::kItem},
                              {ItemKey::kImage, ItemIcon::kComp}});
    }
    // The rows in order: the first, the fillers, the last.
    static void FillTree(IComp* first, IComp* last) {
        parts->model.appendRow(Row(first->GetGuid()));
        // The filler GUIDs belong to no component in the scene; these rows only take up height.
        for (int i = 0; i < kFillerRows; ++i) parts->model.appendRow(Row(QString("filler-%1").arg(i)));
        parts->model.appendRow(Row(last->GetGuid()));
    }
    static QQuickItem* TreeView() {
        return parts->tree->rootObject()->findChild<QQuickItem*>("compTreeView");
    }
    // The scrolling part inside the tree view: its contentHeight gives the row height and its
    // contentY how far the tree has scrolled.
    static QObject* Flickable() { return TreeView()->property("flickableItem").value<QObject*>(); }
    // Clicks the tree's visible row.
    static void ClickRow(int row) {
        auto* flickable = qobject_cast<QQuickItem*>(Flickable());
        // The height stays zero until the rows are laid out. An ASSERT here leaves only this
        // helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(waitUntil([&] { return flickable->property("contentHeight").toDouble() > 0; }));
        // Assumes rows of equal height: a content height of 840 over 42 rows gives 20 each, so row
        // 0 is clicked at y = 10 and row 3 at y = 70.
        const double height = flickable->property("contentHeight").toDouble() / parts->model.rowCount();
        // Maps from the flickable's frame and not from its content, so the position is right only
        // while the tree is not scrolled.
        const QPointF at = flickable->mapToScene(QPointF(60, height * (row + 0.5)));
        QTest::mouseClick(parts->tree.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }
    static CZKIMPosition PickAt(const QPoint& at) {
        CZKIMPosition point;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
        // pick the test continues with whatever the point holds.
        EXPECT_TRUE(BIZHUB::FindEngineMgr()->PickPoint(at.x(), at.y(), point));
        return point;
    }
    static void ExpectMovedBy(const CZKIMTransf& before, IComp* comp, const CZKIMVector& by) {
        // Compares translations only, measured from the given transform and not from the last
        // step, so a turn in place goes unnoticed here.
        const CZKIMVector moved = comp->GetTransf().translation() - before.translation();
        EXPECT_NEAR((moved - by).len(), 0.0, 1e-6)
            << moved.GetX() << ", " << moved.GetY() << ", " << moved.GetZ();
    }
};

TEST_F(SelectionScene, ATreeClickSelectsInTheSceneAndASceneClickSelectsAndShowsTheTreesRow) {
    IComp* near = AddBox(1000, 1000);
    IComp* far = AddBox(1010, 1000);
    ASSERT_TRUE(near && far);
    // The component clicked in the scene gets the last row, so that showing it forces the tree to
    // scroll; the one clicked in the tree gets the first, visible without scrolling.
    FillTree(far, near);
    const QPoint farTop = TopOf(far);
    // The colour before any selection is the reference for both the highlight and its removal.
    const QColor plain = Pixel(farTop);

    ClickRow(0);
    EXPECT_EQ(Selected(), Ids({far}));
    EXPECT_TRUE(far->IsSelected());
    EXPECT_TRUE(waitUntil([&] { return Pixel(farTop) != plain; })) << "highlighted on screen";
    // The whole list is compared, so a second card caused by the change coming back from the other
    // side would fail here.
    EXPECT_EQ(parts->card->Take(), QStringList{"comp " + far->GetGuid()});

    Click(TopOf(near));
    EXPECT_EQ(Selected(), Ids({near})) << "the tree's own change did not echo back";
    // The model the QML tree handed over through setSelModel(), so these checks look at what the
    // tree itself shows as selected.
    QItemSelectionModel* selection = GetEditorCompMgr()->compSelModel();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->selectedIndexes().size(), 1);
    EXPECT_EQ(selection->selectedIndexes().first().row(), kFillerRows + 1);
    EXPECT_EQ(parts->card->Take(), QStringList{"comp " + near->GetGuid()});
    EXPECT_TRUE(waitUntil([] { return Flickable()->property("contentY").toDouble() > 0; }))
        << "scrolled to the row";
    EXPECT_TRUE(waitUntil([&] { return Pixel(farTop) == plain; })) << "no longer highlighted";

    // A click on the ground empties the selection and the tree's, and shows the project card.
    Click(QPoint(20, Widget()->height() - 20));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(selection->selectedIndexes().isEmpty());
    EXPECT_EQ(parts->card->Take(), QStringList{"proj"});
}

TEST_F(SelectionScene, TreeItemsSelectByTheirKindGroupMembersNotInTheSceneAndProjectItemsNotAmongOthers) {
    IComp* plain = AddBox(1000, 1000);
    IComp* member = AddBox(1010, 1000);
    IComp* head = AddBox(1020, 1000);
    IComp* water = AddBox(1030, 1000);
    ASSERT_TRUE(plain && member && head && water);
    // A component whose group id is its own GUID is the head of the group; one that carries
    // another's GUID is a member. The cases below depend on this difference.
    head->SetGroupId(head->GetGuid(), false);
    member->SetGroupId(head->GetGuid(), false);
    const auto item = [](IComp* comp, const QString& kind) {
        return NewRecordItem(
            {{ItemKey::kGuid, comp ? comp->GetGuid() : QString("bim-project")}, {ItemKey::kNodeType, kind}});
    };
    parts->model.appendRow(item(plain, NodeType::kItem));
    parts->model.appendRow(item(member, NodeType::kItem));
    parts->model.appendRow(item(head, NodeType::kItem));
    parts->model.appendRow(item(water, "Type_WaterMeshComp"));
    parts->model.appendRow(item(nullptr, NodeType::kBimProj));
    // A selection model of the test's own over the same rows. The tree's controller does not
    // listen to it, so the selector is called only by the lambda below.
    QItemSelectionModel selection(&parts->model);
    // Builds the selection, drops cards recorded meanwhile and reports the change. The selected
    // and deselected arguments are left empty, so the outcome has to come from the model passed
    // along.
    const auto choose = [&](std::initializer_list<int> rows) {
        selection.clearSelection();
        for (int row : rows) selection.select(parts->model.index(row, 0), QItemSelectionModel::Select);
        parts->card->Take();
        SelectorMgr().onTreeSelectionChanged({}, {}, QVariant::fromValue<QObject*>(&selection), false);
    };
    // The order matters, as each case starts from the selection the one before left: the group
    // member expects the plain component because choosing a member leaves the scene's selection
    // alone.
    const struct {
        const char* name;
        std::initializer_list<int> rows;
        IdSet selected;
        QString card;
    } cases[] = {
        {"a plain component", {0}, Ids({plain}), "comp " + plain->GetGuid()},
        {"a group member: its card only", {1}, Ids({plain}), "comp " + member->GetGuid()},
        {"a group head", {2}, Ids({head}), "comp " + head->GetGuid()},
        {"water keeps the card", {3}, Ids({water}), QString()},
        {"a BIM project among others is left out",
         {0, 2, 4},
         Ids({plain, head}),
         "mult " + plain->GetGuid() + "," + head->GetGuid()},
        {"nothing", {}, IdSet(), "proj"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        choose(each.rows);
        EXPECT_EQ(Stored(), each.selected);
        EXPECT_EQ(parts->card->TakeLast(), each.card);
    }
    EXPECT_FALSE(selection.isSelected(parts->model.index(4, 0))) << "deselected in the tree";
}

TEST_F(SelectionScene, SelectExpandingBimSelectsABimModeComponentWithoutOutliningItAndChoosesItsCard) {
    IComp* reference = AddBox(1000, 1000);
    IComp* other = AddBox(1010, 1000);
    ASSERT_TRUE(reference && other);
    reference->SetInnerType(NodeType::kBimMode);
    // The binding to a project decides which components are outlined in place of this one.
    reference->SetParam(CompParam::kBindBimProj, ProjGuid(), false);
    const QPoint otherTop = TopOf(other);
    const QColor plain = Pixel(otherTop);

    // A GUID without a component changes nothing.
    SelectorMgr().selectExpandingBim({reference->GetGuid(), "no-such-component"});
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(parts->card->Take().isEmpty());

    SelectorMgr().selectExpandingBim({reference->GetGuid()});
    EXPECT_EQ(Stored(), Ids({reference}));
    // Outlined in its place are the components of the bound project's BIM set: none in this project.
    QStringList bound;
    Comps()->GetChildCompGuids(ProjGuid(), bound);
    EXPECT_TRUE(bound.isEmpty());
    EXPECT_FALSE(reference->IsSelected()) << "the BIM-mode component itself is not outlined";
    EXPECT_FALSE(other->IsSelected());
    EXPECT_EQ(parts->card->TakeLast(), "bimMode " + reference->GetGuid());

    SelectorMgr().selectExpandingBim({reference->GetGuid(), other->GetGuid()});
    EXPECT_EQ(parts->card->TakeLast(), "proj") << "several with a BIM-mode component";
    // Clearing the inner type makes it a plain component, so the same two GUIDs that gave the
    // project card now give the card for several.
    reference->SetInnerType(QString());
    SelectorMgr().selectExpandingBim({reference->GetGuid(), other->GetGuid()});
    EXPECT_EQ(Stored(), Ids({reference, other}));
    EXPECT_TRUE(other->IsSelected()) << "plain components are outlined themselves";
    EXPECT_TRUE(waitUntil([&] { return Pixel(otherTop) != plain; }));
    EXPECT_EQ(parts->card->TakeLast(), "mult " + reference->GetGuid() + "," + other->GetGuid());
}

// Whether the two transforms agree element by element.
bool SameTransf(const CZKIMTransf& a, const CZKIMTransf& b) {
    // Compares all sixteen elements with an absolute tolerance of 1e-6, so a difference in
    // rotation or scale counts as well as one in position.
    const std::array<double, 16> x = a.GetMatrixData(), y = b.GetMatrixData();
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i] - y[i]) > 1e-6) return false;
    return true;
}

TEST_F(SelectionScene, MoveAndScaleGizmoDragsOnTheBimProcessAreOneUndoStepEachUndoneAndRedone) {
    for (const int kind : {BIZHUB::ISceneManipulatorMgr::Move, BIZHUB::ISceneManipulatorMgr::Scale}) {
        SCOPED_TRACE(kind == BIZHUB::ISceneManipulatorMgr::Move ? "move" : "scale");
        IComp* box = AddBox(1000, 1000);
        ASSERT_NE(box, nullptr);
        SelectorMgr().selectExpandingBim({box->GetGuid()});
        BIZHUB::ISceneManipulatorMgr* gizmos = SceneMgr()->GetManipulatorMgr(true).get();
        gizmos->SetManipulatorType(kind);
        Frames();
        auto* undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>("BIZUNDOREDOMGR");
        ASSERT_NE(undo, nullptr);
        // Enabled and emptied only after the box is added and selected, so the count checked later
        // holds nothing but the drag.
        undo->SetEnable(true);
        undo->Clear();
        const CZKIMTransf before = box->GetTransf();
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox bounds;
        box->GetBorderBox(bounds);
        // The size comes from the corners of the bounding box, which shows a scale as well as a
        // move.
        const CZKIMVector sizeBefore = bounds.HighPt() - bounds.LowPt();
        const CZKIMPosition centreBefore = bounds.MiddlePt();
        // Along the X handle on screen, a little off the centre.
        const QPoint origin = PixelOf(centreBefore);
        // Projects the centre and a point one unit further along X, which gives the handle's
        // direction on screen. If they lie (12, 5) pixels apart, the length is 13, the unit is
        // about (0.92, 0.38) and the grip, 30 pixels out, is at about (28, 12) from the origin.
        const QPointF along = QPointF(PixelOf(centreBefore + CZKIMVector(1, 0, 0)) - origin);
        const QPointF unit = along / std::hypot(along.x(), along.y());
        const QPoint grip = origin + (unit * 30).toPoint();

        // The pointer has to rest on the gizmo for some frames before the press. Without the hover
        // the press would not take hold of the handle, hence the ASSERT.
        Move(grip, Qt::NoButton);
        Frames(5);
        ASSERT_TRUE(gizmos->IsManipulating());
        Press(grip);
        // Ten moves of ten pixels, the last one ending where the button is released, so the
        // release adds no motion of its own.
        for (int step = 1; step <= 10; ++step) Move(grip + (unit * 10 * step).toPoint(), Qt::LeftButton);
        Release(grip + (unit * 100).toPoint());
        const CZKIMTransf after = box->GetTransf();
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox changed;
        box->GetBorderBox(changed);
        const CZKIMVector size = changed.HighPt() - changed.LowPt();
        const CZKIMVector shift = changed.MiddlePt() - centreBefore;
        if (kind == BIZHUB::ISceneManipulatorMgr::Move) {
            EXPECT_GT(shift.GetX(), 1.0);
            EXPECT_NEAR((size - sizeBefore).len(), 0.0, 1e-6);
        } else {
            // The grip near the middle is the gizmo's uniform handle.
            EXPECT_GT(size.GetX(), sizeBefore.GetX() * 1.01) << "larger";
            // A uniform scale has the same ratio on both axes: if X grows from 2 to 3, Y has to
            // grow by half too.
            EXPECT_NEAR(size.GetY() / sizeBefore.GetY(), size.GetX() / sizeBefore.GetX(), 1e-6);
            EXPECT_NEAR(shift.len(), 0.0, 1e-6) << "about its centre";
        }
        EXPECT_NEAR(shift.GetY(), 0.0, 1e-6);
        EXPECT_EQ(undo->GetUndoCount(), 1) << "one step for the whole drag";

        EXPECT_TRUE(QORA::GetMementoMgr()->Undo());
        EXPECT_TRUE(SameTransf(box->GetTransf(), before));
        EXPECT_TRUE(QORA::GetMementoMgr()->Redo());
        EXPECT_TRUE(SameTransf(box->GetTransf(), after));
        // Gizmo, undo and selection are put back, as the next pass and the tests after it share
        // the same managers.
        gizmos->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::None);
        undo->Clear();
        undo->SetEnable(false);
        Selector()->SelectComps({});
    }
}

TEST_F(SelectionScene, MovingByTwoPickedPointsMovesTheSelectionByTheirDifferenceAndSelectsItAgain) {
    IComp* moved = AddBox(1000, 1000);
    IComp* target = AddBox(1010, 1000, 6);
    ASSERT_TRUE(moved && target);
    Selector()->SelectComps(Ids({moved}));
    const CZKIMTransf movedBefore = moved->GetTransf(), targetBefore = target->GetTransf();
    // Pixels and scene points are taken before the mode starts, while nothing has moved, so goal -
    // datum is the expected shift.
    const QPoint from = TopOf(moved), to = TopOf(target);
    const CZKIMPosition datum = PickAt(from), goal = PickAt(to);

    // Escape ends the mode without a move.
    Datum().moveByDatumPoint();
    ASSERT_TRUE(Datum().isActive());
    Click(from);
    EXPECT_TRUE(Datum().isSelectPoint()) << "the marker stands on the datum";
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Datum().isActive());
    EXPECT_FALSE(Datum().isSelectPoint());
    ExpectMovedBy(movedBefore, moved, CZKIMVector(0, 0, 0));
    EXPECT_EQ(Selected(), Ids({moved}));

    Datum().moveByDatumPoint();
    EXPECT_TRUE(Selected().empty()) << "no scene selection while picking";
    Click(from);
    // Fixed notation with two decimals: a datum at (1000, 1000, 2.5) reads "1000.00, 1000.00,
    // 2.50".
    EXPECT_EQ(Datum().capturePoint(), QString("%1, %2, %3")
                                          .arg(datum.GetX(), 0, 'f', 2)
                                          .arg(datum.GetY(), 0, 'f', 2)
                                          .arg(datum.GetZ(), 0, 'f', 2));
    Move(to, Qt::NoButton);
    Click(to);
    EXPECT_FALSE(Datum().isActive());
    // With a datum at (1000, 1000, 1) and a goal at (1010, 1000, 6) the shift would be (10, 0, 5).
    // The clicked target only lends its point and must stay where it is.
    ExpectMovedBy(movedBefore, moved, goal - datum);
    ExpectMovedBy(targetBefore, target, CZKIMVector(0, 0, 0));
    EXPECT_EQ(Selected(), Ids({moved})) << "selected again";
    EXPECT_FALSE(Datum().isSelectPoint());
}

TEST_F(SelectionScene, MovingToTypedCoordinatesPutsThePickedPointThereEachTime) {
    IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    Selector()->SelectComps(Ids({box}));
    const CZKIMTransf before = box->GetTransf();
    const QPoint top = TopOf(box);
    const CZKIMPosition picked = PickAt(top);
    const CZKIMPosition centre = Proxy().GetCurProject()->GetProject()->GetCenterPlanePt();

    Datum().startTranslate();
    // No point has been picked yet, so there is nothing to measure the move from and the call has
    // no effect.
    Datum().moveTargetComp(false, 1, 2, 3);
    ExpectMovedBy(before, box, CZKIMVector(0, 0, 0));
    Click(top);
    EXPECT_TRUE(Datum().isSelectPoint());
    // Plane coordinates: the scene's plus the project's centre.
    const CZKIMPosition typed = CZKIMPosition(1003, 1004, 5) + centre.AsVector();
    Datum().moveTargetComp(false, typed.GetX(), typed.GetY(), typed.GetZ());
    // The typed position without the project's centre, less the picked point: from a pick at
    // (1000, 1000, 2) the step is (3, 4, 3).
    const CZKIMVector step = CZKIMPosition(1003, 1004, 5) - picked;
    ExpectMovedBy(before, box, step);
    // The same coordinates move the box by the same step again, because the step is still measured
    // from the point as it was picked, which does not travel with the box. After two calls the
    // shift is (6, 8, 6) in the example above.
    Datum().moveTargetComp(false, typed.GetX(), typed.GetY(), typed.GetZ());
    ExpectMovedBy(before, box, step * 2.0);
    Datum().finishTranslate();
    EXPECT_FALSE(Datum().isSelectPoint());
    EXPECT_EQ(Selected(), Ids({box}));
}

TEST_F(SelectionScene, RotatingAboutAPickedPointTurnsTheSelectionAboutItAsOneUndoStepUntilEscape) {
    IComp* box = AddBox(1000, 1000);
    IComp* pivotBox = AddBox(1010, 1000);
    ASSERT_TRUE(box && pivotBox);
    Selector()->SelectComps(Ids({box}));
    BIZHUB::ISceneManipulatorMgr* gizmos = SceneMgr()->GetManipulatorMgr(true).get();
    // The pivot lies on another box, ten units away. A pivot at the box's own origin would leave
    // that origin in place and the turn could not be seen from it.
    const QPoint pick = TopOf(pivotBox);
    const CZKIMTransf before = box->GetTransf();
    const CZKIMPosition pivot = PickAt(pick);

    Datum().rotateByDatumPoint();
    // The same pixel is hovered before and after the pick, so only the pick can account for the
    // gizmo appearing.
    Move(pick + QPoint(1, 0), Qt::NoButton);
    EXPECT_FALSE(gizmos->IsManipulating()) << "no gizmo before the pick";
    Click(pick);
    EXPECT_TRUE(Datum().isSelectPoint());
    Move(pick + QPoint(1, 0), Qt::NoButton);
    Frames(5);
    ASSERT_TRUE(gizmos->IsManipulating()) << "the rotate gizmo stands on the picked point";
    auto* undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>("BIZUNDOREDOMGR");
    // Undo is switched on after the pick, so the count covers the drag alone.
    undo->SetEnable(true);
    undo->Clear();
    // A drag from the gizmo's middle turns freely about its centre, the picked point.
    Press(pick + QPoint(1, 0));
    for (int step = 1; step <= 4; ++step) Move(pick + QPoint(1 + 10 * step, 0), Qt::LeftButton);
    Release(pick + QPoint(41, 0));
    // The origin sent through the transform is the box's position. A turn about the pivot moves it
    // but keeps its distance: ten units away and turned by a right angle, it would travel about
    // 14.1 and still be ten away.
    const CZKIMPosition start = CZKIMPosition() * before, end = CZKIMPosition() * box->GetTransf();
    EXPECT_GT(end.DistToPt(start), 0.1) << "turned";
    EXPECT_NEAR(end.DistToPt(pivot), start.DistToPt(pivot), 1e-4) << "about the picked point";
    EXPECT_EQ(undo->GetUndoCount(), 1) << "one step for the turn";
    EXPECT_TRUE(QORA::GetMementoMgr()->Undo());
    ExpectMovedBy(before, box, CZKIMVector(0, 0, 0));
    undo->Clear();
    undo->SetEnable(false);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Datum().isActive());
    EXPECT_FALSE(Datum().isSelectPoint());
    ExpectMovedBy(before, box, CZKIMVector(0, 0, 0));
    EXPECT_EQ(Stored(), Ids({box}));
    Move(pick + QPoint(1, 0), Qt::NoButton);
    EXPECT_FALSE(gizmos->IsManipulating()) << "the select mode shows no gizmo";
}

TEST_F(SelectionScene, TheTranslatorCollectsMembersBeforeTheirGroupAndRevertsWhatItRecorded) {
    IComp* group = AddBox(1000, 1000);
    IComp* member = AddBox(1010, 1000);
    IComp* inner = AddBox(1020, 1000);
    IComp* outside = AddBox(1030, 1000);
    ASSERT_TRUE(group && member && inner && outside);
    // The child list is comma-separated; an empty entry and an unknown GUID are put in to show
    // that both are skipped.
    group->SetParam(CompParam::kChildren, member->GetGuid() + ",," + "no-such-component", false);
    // Names the group as a child of its own member, a cycle on which a plain descent would never
    // end.
    member->SetParam(CompParam::kChildren, inner->GetGuid() + "," + group->GetGuid(), false);
    QStringList members;
    CCompTranslator::CollectWithMembers(group->GetGuid(), members);
    // Children come before their parent and each component appears once: inner, then member, then
    // group, although the cycle reaches the group a second time.
    EXPECT_EQ(members, (QStringList{inner->GetGuid(), member->GetGuid(), group->GetGuid()}));

    CCompTranslator translator;
    EXPECT_TRUE(translator.Begin(group->GetGuid()));
    EXPECT_EQ(outside->GetColor(), QColor(255, 255, 255, 45)) << "the scene is dimmed around the group";
    EXPECT_FALSE(translator.SetDatumComp("no-such-component"));
    EXPECT_TRUE(translator.SetDatumComp(inner->GetGuid()));
    const CZKIMTransf before = inner->GetTransf();
    // The translator was started on the group, yet the move has to reach inner, which is a member
    // of a member.
    translator.Transform(translate_transf(CZKIMVector(2, 0, 0)));
    ExpectMovedBy(before, inner, CZKIMVector(2, 0, 0));
    // Called before End(), while the translator still holds the transforms it recorded.
    translator.Revert();
    ExpectMovedBy(before, inner, CZKIMVector(0, 0, 0));
    translator.End();
    EXPECT_EQ(Stored(), Ids({group}));
    EXPECT_NE(outside->GetColor(), QColor(255, 255, 255, 45)) << "the dimming is gone";
}

// The transform about a point keeps the point fixed and the linear part.
TEST(TransfAtPoint, KeepsThePointWhereItIsAndTheTurnOfTheTransform) {
    // Away from the origin on each axis, so a turn about the origin and one about the pivot give
    // different results.
    const CZKIMPosition pivot(10, 20, 3);
    const CZKIMTransf turn = rotate_transf(M_PI / 2, CZKIMVector(0, 0, 1));
    // Points are multiplied from the left, so products apply left to right. In the second case the
    // probe lies (1, 0, 0) from the pivot, a quarter turn makes that (0, 1, 0), and it lands on
    // (10, 21, 3). In the third, (0, 2, 0) becomes (-2, 0, 0), giving (8, 20, 3).
    const struct {
        const char* name;
        CZKIMTransf t;
        CZKIMPosition probe, expected;
    } cases[] = {
        {"identity", CZKIMTransf(), CZKIMPosition(1, 2, 3), CZKIMPosition(1, 2, 3)},
        {"a turn about the origin turns about the pivot", turn, CZKIMPosition(11, 20, 3),
         CZKIMPosition(10, 21, 3)},
        {"a gizmo turn about the pivot stays as it is",
         translate_transf(CZKIMVector(-10, -20, -3)) * turn * translate_transf(CZKIMVector(10, 20, 3)),
         CZKIMPosition(10, 22, 3), CZKIMPosition(8, 20, 3)},
        {"a pure move keeps the pivot, so it moves nothing", translate_transf(CZKIMVector(5, 0, 0)),
         CZKIMPosition(1, 2, 3), CZKIMPosition(1, 2, 3)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const CZKIMTransf adjusted = AdjustTransfAtPoint(pivot, each.t);
        // Holds in each case whatever the transform: a pure move by 5 would carry the pivot along,
        // so adjusting takes those 5 back and leaves the identity.
        EXPECT_NEAR((pivot * adjusted).DistToPt(pivot), 0.0, 1e-9);
        EXPECT_NEAR((each.probe * adjusted).DistToPt(each.expected), 0.0, 1e-9);
    }
}

}  // namespace

#include "EditorSelectionTest.moc"
