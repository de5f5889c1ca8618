// A local BIM project's models and floors as a user meets them in the home
// window on a virtual X server, with the converter beside the test program:
// the information card's model list converts an FBX model and a project-data
// package typed into its file field, replaces the package, detaches the
// model, and the floor dialog matches the package's floors and stores them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <memory>

#include "core/db/import/tests/PackageWriter.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/sdk/CHalvoSession.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CBimMgr.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFrameWindow.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/HalvoHomePlugin.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/TestValues.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CBimMgr;
using HalvoEditor::CHomeApp;

// Two minutes, the limit for a conversion and for its process to end.
constexpr int kConvertTimeoutMs = 120000;

// Depth first through the visual children, which include rows created by views and repeaters. Null
// goes in and comes out, so a lookup without a root is just a miss.
QQuickItem* FindNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindNamed(child, name)) return found;
    return nullptr;
}

// Whether a converter runs whose launch argument names the conversion.
bool ConverterRuns(const QString& uid) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        // The arguments are separated by zero bytes; QByteArray searches past them, so the uid is
        // found in whichever argument it stands.
        const QByteArray text = cmdline.readAll();
        if (text.contains("VXMConverter") && text.contains(uid.toUtf8())) return true;
    }
    return false;
}

// Typed into the window's focus item one character at a time, other than ASCII too.
void TypeText(QWindow* window, const QString& text) {
    // The character travels as the event's text and the key code stays unknown, which lets Chinese
    // names be typed. Each QChar is one UTF-16 unit, so a character outside the basic plane would
    // arrive in two halves.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs the home plug-in against a fake SDK plug-in, with one X server for the whole suite and a
// new program folder and window for each test. Tests act through object names, mouse and keys, and
// read bim only to learn uids and states.
class BimWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        // A start that fails leaves its reason in failure, which each SetUp asserts to be empty.
        qtTestAppOnXvfb(*xvfb, failure, "1600x1000x24");
    }
    static void TearDownTestSuite() {
        delete xvfb;
        xvfb = nullptr;
    }
    // The folder, the registry and the project must be in place before home->Init, which reads
    // them. The window and the model manager exist only after it.
    void SetUp() override {
        ASSERT_TRUE(failure.empty()) << failure;
        // A program folder with one local BIM project; its unreadable registry is
        // rebuilt from the project folders.
        QDir(HalvoEditor::GetAppDataDir()).removeRecursively();
        QFile registry(HalvoEditor::GetAppDir() + "/ProjectConfig.json");
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write("-");
        registry.close();
        {
            // The inner block ends this manager before the plug-in opens the same folder;
            // SaveChange has put the project on disk by then.
            ZKSmartDB::CZKDBProjMgr maker;
            maker.SetUpdateOnOpen(false);
            ASSERT_NE(maker.CreateProj(ZKSmartDB::testing::TestGuid(61), L"楼宇", L"BIM", {},
                                       HalvoEditor::GetAppDataDir().toStdWString()),
                      nullptr);
            ASSERT_TRUE(maker.SaveChange());
        }
        HalvoSDK::CHalvoSession session;
        session.serverAddr = L"http://127.0.0.1:9/halvo";
        session.sdkAddr = L"http://127.0.0.1:9";
        session.loginName = L"测试企业";
        session.isBimKit = true;
        home->Init(&sdk, session);
        window = CHomeApp::GetInstance().GetFrameWindow();
        ASSERT_NE(window, nullptr);
        // Clicks and pixel reads need a window that is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
        bim = CHomeApp::GetInstance().GetMgr<CBimMgr>();
        ASSERT_NE(bim, nullptr);
    }
    // The plug-in is shut down before the log is read, so warnings from closing the window count
    // as well.
    void TearDown() override {
        home->UnInit();
        // The pattern asks for at least one character after ".json": it matches
        // "ProjectConfig.json.1" but not the registry itself.
        for (const QString& kept : QDir(HalvoEditor::GetAppDir()).entryList({"ProjectConfig.json?*"}, QDir::Files))
            QFile::remove(HalvoEditor::GetAppDir() + "/" + kept);
        for (const QtMessageCapture::Message& message : log.messages())
            EXPECT_FALSE(message.type == QtWarningMsg && message.text.contains("qml")) << message.text.toStdString();
    }
    // Searched anew on each call, because rows are created and destroyed as the lists change; a
    // kept pointer could dangle.
    QQuickItem* Item(const QString& name) const { return FindNamed(window->contentItem(), name); }
    // In scene coordinates, which are the window coordinates that the mouse functions expect.
    QPoint Centre(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Clicks the item once it shows.
    bool Click(const QString& name) {
        // Waits for visibility only. A disabled item is clicked too and gives true, so tests check
        // isEnabled where it matters.
        if (!waitUntil([&] { return Item(name) && Item(name)->isVisible(); }, 10000)) return false;
        QQuickItem* item = Item(name);
        QTest::mouseClick(window, Qt::LeftButton, {}, Centre(item));
        return true;
    }
    bool DoubleClick(const QString& name) {
        // Waits for the item to exist, not to be visible, so the caller must already have its
        // dialog open.
        if (!waitUntil([&] { return Item(name) != nullptr; }, 10000)) return false;
        QQuickItem* item = Item(name);
        QTest::mouseDClick(window, Qt::LeftButton, {}, Centre(item));
        return true;
    }
    // Replaces the field's text by typing.
    bool Type(const QString& field, const QString& text) {
        // The click gives the field the focus, select-all and delete empty it, and the final
        // comparison catches lost keystrokes.
        if (!Click(field)) return false;
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        TypeText(window, text);
        return Item(field)->property("text").toString() == text;
    }
    // Empty while the row does not exist, so Converted simply goes on waiting.
    QString StateText(const QString& uid) const {
        QQuickItem* text = Item("bimModelState_" + uid);
        return text ? text->property("text").toString() : QString();
    }
    bool Converted(const QString& uid) const {
        // Both are needed: the label speaks for one model, isConverting for all the work under
        // way.
        return waitUntil([&] { return StateText(uid) == "已转换" && !bim->isConverting(); }, kConvertTimeoutMs);
    }
    // The uid of the listed model that is not among the known ones.
    QString NewUid(const QStringList& known) const {
        // Gives the first unknown uid in list order, so callers pass every uid they have already
        // seen; empty when nothing was added.
        for (QObject* object : bim->projList()) {
            const QString uid = qobject_cast<CBimMgr::State*>(object)->uid();
            if (!known.contains(uid)) return uid;
        }
        return QString();
    }
    QStringList Uids() const {
        QStringList uids;
        for (QObject* object : bim->projList()) uids.append(qobject_cast<CBimMgr::State*>(object)->uid());
        return uids;
    }
    static QColor ScreenAt(const QPoint& point) {
        // Window 0 stands for the whole screen, so the pixel is what a user sees, and the point
        // must be in screen coordinates.
        return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    bool ShowsColour(const QString& name, const QColor& colour) const {
        // Repeated because repainting follows the click with a delay. The sample lies 3 pixels in
        // from the item's top left corner.
        return waitUntil([&] {
            QQuickItem* item = Item(name);
            return item && ScreenAt(window->mapToGlobal(item->mapToScene(QPointF(3, 3)).toPoint())) == colour;
        });
    }

    static inline XvfbServer* xvfb = nullptr;
    static inline std::string failure;
    const QString project = QString::fromStdWString(ZKSmartDB::testing::TestGuid(61).GetText());
    QtMessageCapture log;
    TempDir inputs{"home-bim-window"};
    FakeSdkPlugin sdk;
    // Declared after log and sdk and thus destroyed before them, so the plug-in does not outlive
    // the SDK plug-in it was given.
    std::unique_ptr<HalvoHomePlugin> home = std::make_unique<HalvoHomePlugin>();
    HalvoEditor::CFrameWindow* window = nullptr;
    CBimMgr* bim = nullptr;
};

// Goes from the project tree to the information card, the model list and the floor dialog. Each
// step needs the state left by the one before, so the steps cannot be reordered.
TEST_F(BimWindow, ModelsAreConvertedReplacedAndDetachedAndTheirFloorsMatchedInTheDialog) {
    ASSERT_TRUE(waitUntil([&] { return Item("treeRow_" + project) != nullptr; }));
    ASSERT_TRUE(Click("treeRow_" + project));
    ASSERT_TRUE(waitUntil([&] { return Item("infoCardModels") && Item("infoCardModels")->isVisible(); }));
    ASSERT_TRUE(Click("infoCardModels"));
    ASSERT_TRUE(waitUntil([&] { return Item("bimModelDialog")->isVisible(); }));
    // Opening the list has made this project current, which the add buttons depend on.
    EXPECT_EQ(bim->currentBimGuid(), project);
    EXPECT_FALSE(Item("bimAddFbx")->isEnabled()) << "no file typed yet";

    ASSERT_TRUE(Type("bimModelFile", ZK_FBX_MODEL));
    ASSERT_TRUE(Click("bimAddFbx"));
    // The entry is listed as soon as the click has been handled, long before its conversion ends.
    const QString model = NewUid({});
    ASSERT_FALSE(model.isEmpty());
    ASSERT_TRUE(Converted(model)) << StateText(model).toStdString();

    ZKSmartDB::testing::SZkgCityBlock block;
    ImportTest::SPackageFiles files;
    files.comps = block.Components();
    const QString package =
        QString::fromStdWString(ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "tower", files)));
    ASSERT_TRUE(Type("bimModelFile", package));
    ASSERT_TRUE(Click("bimAddVxm"));
    const QString first = NewUid({model});
    ASSERT_FALSE(first.isEmpty());
    // Has to be checked before the wait below, while the conversion still holds the button
    // disabled.
    EXPECT_FALSE(Item("bimModelConfirm")->isEnabled()) << "closed only once the conversion ends";
    ASSERT_TRUE(Converted(first)) << StateText(first).toStdString();

    // The FBX model may not be updated; the package may.
    ASSERT_TRUE(Click("bimModel_" + model));
    EXPECT_FALSE(Item("bimReplace")->isEnabled());
    // Converted looks only at the label and the manager; the process itself may run a little
    // longer.
    ASSERT_TRUE(waitUntil([&] { return !ConverterRuns(first); }, kConvertTimeoutMs)) << "its converter has ended";
    ASSERT_TRUE(Click("bimModel_" + first));
    EXPECT_TRUE(ShowsColour("bimModel_" + first, QColor("#3d7bf7"))) << "the selected row";
    ASSERT_TRUE(waitUntil([&] { return Item("bimReplace")->isEnabled(); }));
    // The file field still holds the package's path, so the same file is converted again under a
    // new uid.
    ASSERT_TRUE(Click("bimReplace"));
    const QString package2 = NewUid({model, first});
    ASSERT_FALSE(package2.isEmpty());
    // The replaced entry leaves the list at once, without waiting for the new conversion.
    EXPECT_FALSE(Uids().contains(first));
    ASSERT_TRUE(Converted(package2)) << StateText(package2).toStdString();

    ASSERT_TRUE(Click("bimModel_" + model));
    ASSERT_TRUE(Click("bimRemove"));
    ASSERT_TRUE(waitUntil([&] { return Item("bimModel_" + model) == nullptr; }));
    EXPECT_EQ(Uids(), QStringList{package2});

    // The floors: the package's real floors, all matched to floors of their own names.
    ASSERT_TRUE(Click("bimFloorMatch"));
    // Row 1 is the second row, so both package floors, F1 and F2, are loaded.
    ASSERT_TRUE(waitUntil([&] { return Item("floorMatchDialog")->isVisible() && Item("floorRow_1"); }));
    EXPECT_EQ(Item("floorModelBox")->property("displayText").toString(), "tower");
    ASSERT_TRUE(Click("floorRow_0"));
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") != nullptr; }));
    // A double click toggles: it removes a floor matched to the selected row and, further down,
    // adds one that is not.
    ASSERT_TRUE(DoubleClick("projFloor_F1")) << "unmatched from the first floor";
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") == nullptr; }));
    ASSERT_TRUE(Click("floorAdd"));
    ASSERT_TRUE(waitUntil([&] { return Item("floorNameDialog")->isVisible(); }));
    // Confirmed while empty: the dialog stays open and shows the reason.
    ASSERT_TRUE(Click("floorNameConfirm"));
    EXPECT_EQ(Item("floorNameError")->property("text").toString(), "楼层名不能为空");
    // Typed without a click, as the name field already has the focus; F2 is the name of an
    // existing floor.
    TypeText(window, "F2");
    ASSERT_TRUE(Click("floorNameConfirm"));
    EXPECT_EQ(Item("floorNameError")->property("text").toString(), "楼层名重复");
    // Type clears the refused F2 first, so only the new name is confirmed.
    ASSERT_TRUE(Type("floorNameInput", "顶层"));
    ASSERT_TRUE(Click("floorNameConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !Item("floorNameDialog")->isVisible() && Item("floorRow_2"); }));
    // The new floor was inserted below the selected row 0, giving F1, 顶层, F2, so it is row 1.
    ASSERT_TRUE(Click("floorRow_1"));
    ASSERT_TRUE(DoubleClick("projFloor_F1")) << "matched to the new floor";
    ASSERT_TRUE(waitUntil([&] { return Item("matchedFloor_F1") != nullptr; }));
    // Moves the selected new floor to the top: 顶层, F1, F2. F1 has no match left and is not stored,
    // which leaves 顶层 and F2.
    ASSERT_TRUE(Click("floorUp"));
    ASSERT_TRUE(Click("floorMatchConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !Item("floorMatchDialog")->isVisible(); }));

    const auto stored = CHomeApp::GetInstance().GetMgr<HalvoEditor::CFloorInfoMgr>()->GetMatchedFloorInfo(project);
    ASSERT_EQ(stored.size(), 2) << "the emptied first floor left out";
    EXPECT_EQ(stored[0].floorName, "顶层");
    // Maps a model's uid to that model's floor names; the uid is the replacement's, not that of
    // the first package.
    EXPECT_EQ(stored[0].mapping, (QMap<QString, QStringList>{{package2, {"F1"}}}));
    EXPECT_EQ(stored[1].floorName, "F2");
    // Enabled again, since no conversion is running.
    ASSERT_TRUE(Click("bimModelConfirm"));
    EXPECT_FALSE(Item("bimModelDialog")->isVisible());
}

}  // namespace
