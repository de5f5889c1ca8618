// The list models and result records of the editor's scene content, without
// the other plug-ins: the update list, the native-model results, the resource
// lists and the progress model.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <cmath>
#include <limits>

#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CResourceListModels.h"
#include "plugins/editor/core/CVxmProjListModel.h"
#include "plugins/editor/core/CZKGConvertMgr.h"
#include "plugins/editor/core/tests/EditorTestApp.h"

namespace {

// A fatal failure in SetUp makes GoogleTest skip the test body, so no model is used without the
// application.
class ContentModels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(editorTestApp(failure)) << failure;
    }
};

}  // namespace

TEST_F(ContentModels, TheUpdateListKeepsNamedEntriesAndRemovesTheFirstOfAGuid) {
    // Four calls leave two rows: an entry without a GUID or without a name is refused, but a
    // repeated GUID is accepted as a second row.
    Terrix::CVxmProjListModel list;
    list.add("a", "A");
    list.add("", "nameless");
    list.add("b", "");
    list.add("a", "again");
    EXPECT_EQ(list.guids(), QStringList({"a", "a"}));
    // 256 is Qt::UserRole, the number under which QML gets "viewData"; the next role, 257, must
    // yield an invalid value.
    EXPECT_EQ(list.roleNames().value(256), "viewData");
    auto* first = list.data(list.index(0), 256).value<QObject*>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("projName").toString(), "A");
    EXPECT_FALSE(list.data(list.index(0), 257).isValid());
    // Removes one row per call, the first with that GUID, so the second "a" moves up to row 0. An
    // unknown GUID leaves the list alone.
    list.remove("a");
    EXPECT_EQ(list.data(list.index(0), 256).value<QObject*>()->property("projName").toString(), "again");
    list.remove("unknown");
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(ContentModels, NativeModelResultsJoinEachPathWithEveryPartOfItsChildren) {
    // "childs" is split at the commas with empty parts kept. "a.gltf,,c.gltf" therefore gives
    // three files, the middle one being the bare path, and an empty text still gives one. The
    // second m1 record is appended to the first: 3 + 1 = 4 files for m1, under two keys in all.
    const QJsonArray reply{
        QJsonObject{{"vxmGuid", "m1"}, {"vxmPath", "/z/m1/"}, {"childs", "a.gltf,,c.gltf"}},
        QJsonObject{{"vxmGuid", "m2"}, {"vxmPath", "/z/m2/"}, {"childs", ""}},
        QJsonObject{{"vxmGuid", "m1"}, {"vxmPath", "/y/"}, {"childs", "d.gltf"}},
    };
    const QMap<QString, QStringList> files = Terrix::CZKGConvertMgr::ResultFiles(reply);
    EXPECT_EQ(files.value("m1"), QStringList({"/z/m1/a.gltf", "/z/m1/", "/z/m1/c.gltf", "/y/d.gltf"}));
    EXPECT_EQ(files.value("m2"), QStringList({"/z/m2/"}));
    EXPECT_EQ(files.size(), 2);
}

TEST_F(ContentModels, ANativeModelConversionIsPendingUntilItsFinalReplyOrItsSessionsEnd) {
    Terrix::CZKGConvertMgr manager;
    QSignalSpy converting(&manager, &Terrix::CZKGConvertMgr::isConvertingChanged);
    // The client is not started: the requests go nowhere.
    manager.convert("c1", "bim", {}, false);
    manager.convert("c1", "bim", {}, false);
    manager.convert("c2", "bim", {}, false);
    // Every convert call announces itself, the repeated "c1" included.
    EXPECT_EQ(converting.count(), 3);
    manager.onReadyConvertZkg("c1", {}, 1);
    EXPECT_TRUE(manager.isConverting()) << "state 1 changes nothing";
    // State 2 is the final reply. One is enough for "c1" although it was requested twice, so
    // pending components are kept by name and not counted per request; "c2" still holds the state
    // at converting.
    manager.onReadyConvertZkg("c1", {}, 2);
    EXPECT_TRUE(manager.isConverting());
    manager.onSessionDisconnected("c2");
    EXPECT_FALSE(manager.isConverting()) << "a session ended without its reply fails the component";
    // Three starts and one end: the fourth signal comes when nothing is pending any more and
    // carries false. The assertion is fatal because last() needs a recorded signal.
    ASSERT_EQ(converting.count(), 4);
    EXPECT_EQ(converting.last().at(0).toBool(), false);
}

TEST_F(ContentModels, ResourceListsChangeOnlyRowsTheyHold) {
    Terrix::CTerrainListModel terrain;
    QSignalSpy reset(&terrain, &QAbstractItemModel::modelReset);
    terrain.clear();
    EXPECT_EQ(reset.count(), 0) << "an empty list is left alone";
    terrain.addModel();
    terrain.addModel();
    // With two rows only 0 and 1 are valid. The indexes -1, 2 and 5 must change nothing, neither a
    // value nor the number of rows.
    terrain.setPath(-1, "dem");
    terrain.setTerAddr(2, "map");
    terrain.delModel(5);
    ASSERT_EQ(terrain.rowCount(), 2);
    auto* entry = static_cast<Terrix::CTerrainListData*>(terrain.entry(1));
    QSignalSpy changed(entry, &Terrix::CTerrainListData::addrChanged);
    terrain.setTerAddr(1, "map");
    terrain.setTerAddr(1, "map");
    EXPECT_EQ(changed.count(), 1) << "told only of a change";
    EXPECT_EQ(terrain.roleNames().value(Qt::UserRole), "listData");
    EXPECT_EQ(terrain.data(terrain.index(1), Qt::UserRole).value<QObject*>(), entry);
    terrain.delModel(0);
    // Deleting row 0 moves the second entry up as the same object, so pointers to the remaining
    // entries stay valid.
    EXPECT_EQ(terrain.entry(0), entry);
    terrain.clear();
    // The spy has watched since the list was made, so this also shows that adding and deleting
    // rows does not reset the model.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(terrain.rowCount(), 0);
}

TEST_F(ContentModels, ProgressTellsOfEveryNaNAndKeepsTheActivitiesOnClear) {
    Terrix::CProgressModel progress;
    QSignalSpy changed(&progress, &Terrix::CProgressModel::progressChanged);
    // 0 is already the initial value, so nothing is announced, whereas NaN differs from every
    // stored value, itself included, and is told twice.
    progress.setCurProg(0);
    EXPECT_EQ(changed.count(), 0);
    progress.setCurProg(std::numeric_limits<double>::quiet_NaN());
    progress.setCurProg(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(changed.count(), 2);
    progress.setPhotoActivity(true);
    progress.setName("tiles");
    // Made after setName, so it counts just the change from "tiles" to the empty name made by
    // Clear. Going from NaN back to 0 is likewise the third progress signal.
    QSignalSpy renamed(&progress, &Terrix::CProgressModel::terNameChanged);
    progress.Clear();
    EXPECT_TRUE(progress.bPhotoActivity());
    EXPECT_EQ(progress.name(), "");
    EXPECT_EQ(progress.curProg(), 0);
    EXPECT_EQ(changed.count(), 3) << "the display bound to them is told";
    EXPECT_EQ(renamed.count(), 1);
}
