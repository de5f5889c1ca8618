// Imports from the editor's conversion panel through the converter process:
// a DWG drawing, an FBX and a glTF model and a project-data package (a
// generated native model with its attribute database) become model projects
// of the tab's BIM project, in the scene and the BIM tree, and stay after a
// save and a reopen; a newer package replaces its model; queued imports run
// one after the other; a file chosen in the panel's file dialog that the
// converter refuses ends with its reason in a tip box and adds nothing; a
// cancelled import leaves the next one running.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>
#include <QUrl>

#include <utility>
#include <vector>

#include "core/db/import/tests/PackageWriter.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/CVXMConvertMgr.h"
#include "plugins/editor/core/CVxmProjListModel.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/FileDialogAnswer.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

namespace {

using State = Terrix::CVXMConvertMgr::State;
using ConvertState = State::ConvertState;

constexpr int kConvertTimeoutMs = 120000;

// Every state change of the conversions, in order, as (uid, state).
class StateLog {
public:
    void Follow(State* state) {
        QObject::connect(state, &State::convertStateChanged, state,
                         [this, state] { changes.emplace_back(state->uid(), int(state->convertState())); });
    }
    // The position of the uid's first change to the state; the size when there is none.
    size_t IndexOf(const QString& uid, int state) const {
        for (size_t i = 0; i < changes.size(); ++i)
            if (changes[i] == std::make_pair(uid, state)) return i;
        return changes.size();
    }
    std::vector<std::pair<QString, int>> changes;
};

class Conversion : public ContentTab {
protected:
    void SetUp() override {
        ContentTab::SetUp();
        if (HasFatalFailure()) return;
        if (!Item("convertItem")->isVisible()) ASSERT_TRUE(Click("tool_转换"));
    }
    // Types the path into the panel and clicks the button; the new conversion's state.
    State* Queue(const QString& path, const QString& button) {
        if (!Type("convertFile", path)) return ADD_FAILURE() << "typing " << path.toStdString(), nullptr;
        return Start(button);
    }
    // Clicks the button for the file the panel shows; the new conversion's state.
    State* Start(const QString& button) {
        const QList<QObject*> before = Conversions()->projList();
        if (!Click(button)) return ADD_FAILURE() << "clicking " << button.toStdString(), nullptr;
        for (QObject* object : Conversions()->projList())
            if (!before.contains(object)) {
                auto* state = qobject_cast<State*>(object);
                log.Follow(state);
                return state;
            }
        return nullptr;
    }
    static bool Ended(State* state) {
        return waitUntil([state] { return state->convertState() >= ConvertState::Converted; }, kConvertTimeoutMs);
    }
    static QString RowState(const QString& uid) {
        QQuickItem* text = Item("conversionState_" + uid);
        return text ? text->property("text").toString() : QString();
    }
    // The GUIDs of the top rows of the BIM tree built from the project.
    static QStringList TreeModels() {
        QStandardItemModel model;
        Terrix::BuildVxmTree(&model, TabProject());
        QStringList guids;
        for (int row = 0; row < model.rowCount(); ++row)
            guids.append(Terrix::GetItemMapValue(model.item(row), "text2"));
        return guids;
    }

    static bool FlyToModel(const QString& uid) {
        return QORA::GetFramework()->GetCommandMgr()->Exec(QStringLiteral("MOVETOVXMSCREENVIEWPORT"), uid);
    }

    StateLog log;
    TempDir inputs{"editor-content"};
};

// Whether a converter runs whose launch argument names the session.
bool ConverterRuns(const QString& session) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = cmdline.readAll();
        if (text.contains("VXMConverter") && text.contains(session.toUtf8())) return true;
    }
    return false;
}

// A project-data package of a generated city block.
QString WritePackage(const TempDir& inputs) {
    ZKSmartDB::testing::SZkgCityBlock block;
    ImportTest::SPackageFiles files;
    files.comps = block.Components();
    return QString::fromStdWString(ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "block", files)));
}

}  // namespace

TEST_F(Conversion, EveryKindOfFileBecomesAModelOfTheProjectOneAfterTheOtherAndStaysAfterAReopen) {
    const struct {
        QString file;
        const char* button;
        bool updatable;
    } imports[] = {{ZK_DWG_DRAWING, "convertDwg", false},
                   {ZK_FBX_MODEL, "convertFbx", false},
                   {ZK_GLTF_MODEL, "convertFbx", false},
                   {WritePackage(inputs), "convertVxm", true}};
    std::vector<State*> states;
    for (const auto& import : imports) {
        State* state = Queue(import.file, import.button);
        ASSERT_NE(state, nullptr) << import.file.toStdString();
        EXPECT_EQ(state->name(), QFileInfo(import.file).baseName());
        states.push_back(state);
    }
    EXPECT_TRUE(Conversions()->isConverting()) << "a package is queued";
    for (State* state : states) {
        ASSERT_TRUE(Ended(state)) << state->name().toStdString();
        EXPECT_EQ(state->convertState(), ConvertState::Converted) << state->name().toStdString() << TipText().toStdString();
    }
    EXPECT_FALSE(Conversions()->isConverting());
    for (size_t i = 1; i < states.size(); ++i)
        EXPECT_LT(log.IndexOf(states[i - 1]->uid(), 2), log.IndexOf(states[i]->uid(), 1))
            << "each one starts after the one before ended";

    QStringList uids;
    for (State* state : states) uids.append(state->uid());
    for (const QString& uid : uids) {
        EXPECT_TRUE(Models().contains(uid)) << uid.toStdString();
        EXPECT_EQ(RowState(uid), "完成");
        EXPECT_TRUE(QDir(QCoreApplication::applicationDirPath() + "/data/proj_" + uid).exists());
    }
    EXPECT_EQ(Conversions()->updateList(), QList<QObject*>{states.back()}) << "only the package may be updated";

    // The models in the picture once the camera flew to the FBX box from looking into the empty
    // sky (the textured glTF box sits at the same place of its own project, in front of it).
    ASSERT_TRUE(Click("tool_转换")) << "the panel closes";
    Engine()->SetCameraPosition(ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 5000));
    Engine()->SetCameraDirection(ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1),
                                 ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0));
    QColor sky;
    ASSERT_TRUE(SteadyPixel(QPoint(), sky));
    ASSERT_TRUE(FlyToModel(states[1]->uid()));
    EXPECT_TRUE(waitUntil([&] { return EnginePixel(QPoint()) != sky; }, kConvertTimeoutMs))
        << "the model under the view's centre: " << sky.name().toStdString();

    ASSERT_TRUE(SaveAndReopen());
    for (const QString& uid : uids) {
        EXPECT_TRUE(Models().contains(uid)) << "reopened: " << uid.toStdString();
        EXPECT_TRUE(TreeModels().contains(uid)) << "in the BIM tree: " << uid.toStdString();
        State* reloaded = Conversions()->state(uid);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->convertState(), ConvertState::Converted);
        EXPECT_EQ(reloaded->IsVXMProj(), uid == uids.last());
    }
}

TEST_F(Conversion, AFileTheConverterRefusesShowsItsReasonAndAddsNothing) {
    const std::string broken = inputs.file("broken.fbx");
    inputs.write("broken.fbx", "not a model");
    const QStringList before = Models();
    // Chosen in the open-file dialog of the panel's browse button, clicked through the X server.
    const QString path = QString::fromStdString(broken);
    AnswerNextFileDialog(path);
    QQuickItem* browse = Item("convertBrowse");
    ASSERT_TRUE(browse && browse->isEnabled());
    ASSERT_TRUE(x11input::click(Frame()->mapToGlobal(
        browse->mapToScene(QPointF(browse->width() / 2, browse->height() / 2)).toPoint())));
    ASSERT_TRUE(waitUntil([&] { return Item("convertFile")->property("text").toString() == path; }))
        << Item("convertFile")->property("text").toString().toStdString();
    State* state = Start("convertFbx");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(Ended(state));
    EXPECT_EQ(state->convertState(), ConvertState::ConvertFailed);
    ASSERT_TRUE(waitUntil([] { return !TipText().isEmpty(); }, kConvertTimeoutMs));
    EXPECT_TRUE(TipText().startsWith("broken 转换失败: ImportFBXToBatch failed broken")) << TipText().toStdString();
    EXPECT_EQ(RowState(state->uid()), "失败");
    EXPECT_EQ(Models(), before);
    EXPECT_FALSE(QDir(QCoreApplication::applicationDirPath() + "/data/proj_" + state->uid()).exists())
        << "the converter leaves no half-made project";
}

TEST_F(Conversion, CancellingARunningImportLeavesTheNextOneRunning) {
    State* cancelled = Queue(ZK_DWG_DRAWING, "convertDwg");
    State* next = Queue(ZK_FBX_MODEL, "convertFbx");
    ASSERT_TRUE(cancelled && next);
    ASSERT_TRUE(Click("cancelConversion_" + cancelled->uid()));
    EXPECT_EQ(cancelled->convertState(), ConvertState::ConvertFailed);
    ASSERT_TRUE(Ended(next));
    EXPECT_EQ(next->convertState(), ConvertState::Converted);
    EXPECT_TRUE(Models().contains(next->uid()));
    EXPECT_FALSE(Models().contains(cancelled->uid()));
    EXPECT_EQ(cancelled->convertState(), ConvertState::ConvertFailed) << "a late state of the ended session changes nothing";
    EXPECT_TRUE(TipText().isEmpty()) << "a cancel is no failure to report";
}

TEST_F(Conversion, ANewerPackageReplacesItsModelAndTakesItsPlaceInTheUpdateList) {
    const QString package = WritePackage(inputs);
    State* state = Queue(package, "convertVxm");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(Ended(state));
    ASSERT_EQ(state->convertState(), ConvertState::Converted) << TipText().toStdString();
    const QString old = state->uid();
    // A state of the old session that comes after the re-keying finds no state: the manager logs it.
    ExpectWarnings(QStringLiteral("not found state with  \"%1\"").arg(old));
    ASSERT_TRUE(Conversions()->updateList().contains(state));
    // The old session's end comes after its final state; once re-keyed, its uid is unknown.
    ASSERT_TRUE(waitUntil([&] { return !ConverterRuns(old); }, kConvertTimeoutMs));

    Conversions()->updateVxmProj(QUrl::fromLocalFile(package), old, 0);
    EXPECT_NE(state->uid(), old) << "the same state under a new uid";
    EXPECT_EQ(Conversions()->state(old), nullptr);
    EXPECT_EQ(Conversions()->state(state->uid()), state);
    ASSERT_TRUE(Ended(state));
    EXPECT_EQ(state->convertState(), ConvertState::Converted) << TipText().toStdString();
    EXPECT_TRUE(Models().contains(state->uid()));
    EXPECT_FALSE(Models().contains(old)) << "replaced";
    const QStringList updatable = Conversions()->updateModel()->guids();
    EXPECT_TRUE(updatable.contains(state->uid()));
    EXPECT_FALSE(updatable.contains(old));
}
