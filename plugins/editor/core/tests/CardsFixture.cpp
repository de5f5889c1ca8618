/*
 * Runs the editor's main QML page in a real window and drives it with simulated mouse and key
 * events. The window, its controllers and the first start failure are kept in file-level
 * variables, so the page is built once and reused by later suites, while each test's SetUp reports
 * a failed start. Input first passes through Activate, which waits until the window is active and
 * a new frame is drawn, since click positions are computed from the laid-out items. The BIM
 * project and the component that refers to it are likewise made on first use and found again
 * afterwards.
 */
#include "plugins/editor/core/tests/CardsFixture.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QResource>
#include <QSignalSpy>
#include <QTest>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/editorshared/CommonPlugin.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "plugins/editor/core/CFloorMatchedCtrl.h"
#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

constexpr int kPageWaitMs = 20000;

// Shared by all tests of the program and not deleted here. A page that exists, or a recorded
// failure, marks the set-up as done, so a failed start is not tried again.
Terrix::CViewControllerMgr* controllers = nullptr;
QQuickView* page = nullptr;
std::string pageFailure;

// Numbers handed to TestGuid. The two models take 32 and 33, which is why ModelGuid(index) can add
// its index to the first; a further model has to continue the row.
constexpr int kBimProject = 31, kFirstModel = 32;

// A model project with its floors in order, made in a folder of its own and copied into the BIM project.
bool AttachModel(ZKSmartDB::IZKDBProj& bim, int n, const wchar_t* name, std::initializer_list<const wchar_t*> floors,
                 const TempDir& source) {
    // The model is made through a manager of its own and reaches the BIM project by copy.
    // SaveChange must come first, since the copy is taken by GUID from the same folder; if saving
    // fails, && skips the copy.
    ZKSmartDB::CZKDBProjMgr other;
    other.SetUpdateOnOpen(false);
    ZKSmartDB::IZKDBProj* model = other.CreateProj(ZKSmartDB::testing::TestGuid(n), name, L"MODEL", {}, source.wide());
    if (!model) return false;
    ZKSmartDB::LevelInfoMap levels;
    int order = 0;
    // A braced list is evaluated from left to right, so 3.0 * order still uses the old number
    // before order++ raises it. For 1F and B1 this gives {0, 3, 0} and {3, 3, 1}. The floor name
    // is the key, so a repeated name would overwrite its first entry.
    for (const wchar_t* floor : floors) levels[floor] = ZKSmartDB::SZKDBLevelInfo{3.0 * order, 3.0, order++};
    model->SetLevelInfoMap(levels);
    return other.SaveChange() &&
           bim.GetBimMgr()->AddBimProjByCopy(ZKSmartDB::testing::TestGuid(n), source.wide()) != nullptr;
}

// Searches depth first through the visual children, the item itself included. With duplicate names
// the first in that order wins; without a match the result is null.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

}  // namespace

void EditorCards::SetUpTestSuite() {
    BizScene::SetUpTestSuite();
    // GoogleTest calls this once for every suite using the fixture. The base scene is set up each
    // time, the page only the first time.
    if (page || !pageFailure.empty()) return;
    // The qrc address loaded below lies in this resource file, so it has to be registered before
    // setSource.
    if (!QResource::registerResource(ZK_EDITOR_RCC)) return void(pageFailure = "EditorAddin.rcc does not register");
    // The shared library's settings beside the program; none are needed here.
    QFile settings(QCoreApplication::applicationDirPath() + "/editorConfig.json");
    // An existing settings file is left as it is. Otherwise an empty JSON object is written, and
    // both of its bytes must arrive.
    if (!settings.exists() && (!settings.open(QIODevice::WriteOnly) || settings.write("{}") != 2))
        return void(pageFailure = "editorConfig.json is not written");
    settings.close();
    EditorShared::CommonPlugin::init();
    // The mouse area type, the controllers and their context entries all have to be in place
    // before setSource, because the page resolves QML types and context names while it loads.
    Terrix::RegisterMouseAreaType();
    controllers = new Terrix::CViewControllerMgr;
    QORA::GetFramework()->RegisterMgrObject(controllers);
    controllers->createControllers(Terrix::CViewControllerMgr::EProjMode::BIMMODE);
    page = new QQuickView;
    controllers->initContext(page->rootContext());
    page->setResizeMode(QQuickView::SizeRootObjectToView);
    page->setSource(QUrl("qrc:/EditorAddin/qmls/MainEditor.qml"));
    if (page->status() != QQuickView::Ready) return void(pageFailure = "MainEditor.qml does not load");
    // As the edit frame asks once its first picture is drawn.
    QMetaObject::invokeMethod(page->rootObject(), "makeToolPanels");
    controllers->init();
    page->setGeometry(0, 0, 1280, 800);
}

void EditorCards::SetUp() {
    BizScene::SetUp();
    ASSERT_TRUE(pageFailure.empty()) << pageFailure;
    // An earlier test may have hidden the page to read the engine's pixels.
    ShowPage(true);
}

void EditorCards::TearDown() {
    // The page outlives the test, so a panel left open would still be there for the next one.
    for (const char* panel : {"floorMatchItem"})
        if (QQuickItem* shown = FindItem(page->rootObject(), panel)) shown->setVisible(false);
    BizScene::TearDown();
}

Terrix::CInfoCardController& EditorCards::Card() {
    return *controllers->getController<Terrix::CInfoCardController>();
}

Terrix::CFloorMatchedCtrl& EditorCards::FloorMatch() {
    return *controllers->getController<Terrix::CFloorMatchedCtrl>();
}

Terrix::CFloorTreeController& EditorCards::FloorTree() {
    return *controllers->getController<Terrix::CFloorTreeController>();
}

QQuickView& EditorCards::Page() {
    return *page;
}

QQuickItem* EditorCards::Item(const QString& name) {
    QQuickItem* found = FindItem(page->rootObject(), name);
    // A value-returning function cannot use ASSERT, so the failure is recorded and null is still
    // returned; callers have to check for it.
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

// The page takes the input, also after the engine's window took it.
// and the page has laid out and drawn what changed before the input is placed.
static void Activate() {
    page->requestActivate();
    EXPECT_TRUE(waitUntil([] { return page->isActive(); }, kPageWaitMs));
    // The spy is made before update() asks for a frame, so the swap cannot slip by between the
    // request and the wait.
    QSignalSpy drawn(page, &QQuickWindow::frameSwapped);
    page->update();
    EXPECT_TRUE(drawn.wait(kPageWaitMs));
}

void EditorCards::ClickItem(const QString& name, Qt::KeyboardModifiers modifiers) {
    // Activation comes before the lookup, so the centre is taken from the layout that is on the
    // screen.
    Activate();
    QQuickItem* item = Item(name);
    if (!item) return;
    EXPECT_TRUE(item->isVisible()) << name.toStdString();
    QTest::mouseClick(page, Qt::LeftButton, modifiers,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void EditorCards::TypeInto(const QString& name, const QString& text) {
    QQuickItem* row = Item(name);
    // The named item is a row that exposes its text input through a "field" property. A missing
    // row or property ends in null and stops at the assertion.
    QQuickItem* field = row ? row->property("field").value<QQuickItem*>() : nullptr;
    ASSERT_TRUE(field) << name.toStdString();
    Activate();
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier,
                      field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    // Key events go to the window's item with active focus, so typing before the click has taken
    // effect would reach another item.
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }, kPageWaitMs)) << name.toStdString();
    // Selecting everything lets the first typed character replace the old text. toLatin1 returns 0
    // for characters outside Latin-1, which is why the text has to be ASCII.
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) QTest::keyClick(page, c.toLatin1());
    QTest::keyClick(page, Qt::Key_Return);
}

void EditorCards::ShowPage(bool shown) {
    if (shown == page->isVisible()) return;
    if (shown) {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page, kPageWaitMs));
        Activate();
    } else {
        page->hide();
        // Lets frames pass after hiding, before the caller goes on to read pixels.
        Frames(3);
    }
}

QString EditorCards::BimProjectGuid() {
    // Static, so both folders last as long as the program: later calls open the project again from
    // the same root.
    static TempDir root{"cards-bim-root"}, source{"cards-bim-source"};
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    const ZKSmartFormat::SZKFTGuid guid = ZKSmartDB::testing::TestGuid(kBimProject);
    // The first call finds nothing to open and creates the project with its two models; later
    // calls succeed here and skip that.
    if (!db->OpenProj(guid, root.wide())) {
        ZKSmartDB::IZKDBProj* bim = db->CreateProj(guid, L"BIM", L"BIM", {}, root.wide());
        EXPECT_TRUE(bim && AttachModel(*bim, kFirstModel, L"North", {L"1F", L"B1"}, source) &&
                    AttachModel(*bim, kFirstModel + 1, L"South", {L"一层", L"RF"}, source));
        db->SaveChange();
    }
    return QString::fromStdWString(guid.GetText());
}

QString EditorCards::ModelGuid(int index) {
    return QString::fromStdWString(ZKSmartDB::testing::TestGuid(kFirstModel + index).GetText());
}

QORA::UNIGINE::IComp* EditorCards::BimReference() {
    // The GUID is kept rather than the pointer, so a component that has since left the scene is
    // noticed by the lookup and made anew. A failed creation resets the text, and the next call
    // tries again.
    static QString guid;
    if (QORA::UNIGINE::IComp* kept = Comps()->GetComp(guid)) return kept;
    QORA::UNIGINE::IComp* made = Comps()->CreateBimModeComp(ProjGuid(), BimProjectGuid(), false);
    guid = made ? made->GetGuid() : QString();
    return made;
}
