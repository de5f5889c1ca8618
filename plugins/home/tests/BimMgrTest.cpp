// The BIM model list of a project in the data folder, with the converter
// beside the test program: a project-data package, a DWG drawing and an FBX
// model converted and attached, their floors filed, a package replacing its
// model, a model detached; a refused file, a project the store does not
// know, a list synchronised while a conversion runs, and cancelled work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/import/tests/PackageWriter.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CBimMgr.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/tests/ConverterProcesses.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CBimMgr;
using HalvoEditor::CFloorInfoMgr;
using State = CBimMgr::State;
using ConvertState = CBimMgr::ConvertState;
namespace fake = ZKSmartDB::testing;

// Two minutes, the limit for a wait on the converter.
constexpr int kConvertTimeoutMs = 120000;

std::string Joined(const QStringList& texts) { return texts.join(',').toStdString(); }

// Gives each test a saved project, GUID 51, in the data folder, with a floor manager and a model
// manager registered in the home application. The tests drive bim and compare its list with what a
// second reader finds on disk.
class BimModels : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        ASSERT_TRUE(QDir().mkpath(HalvoEditor::GetAppDataDir()));
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
        store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        store->SetUpdateOnOpen(false);
        ASSERT_NE(store->CreateProj(fake::TestGuid(51), L"BIM工程", L"BIM", {}, DataDir()), nullptr);
        // SavedAttachments opens the project through a manager of its own, so it has to be on disk
        // before a test starts.
        ASSERT_TRUE(store->SaveChange());
        floorInfo = HalvoEditor::CHomeApp::GetInstance().AddMgr<CFloorInfoMgr>(5);
        bim = HalvoEditor::CHomeApp::GetInstance().AddMgr<CBimMgr>(5);
        bim->Init();
    }
    // The managers go first, then the database director, and only then the folders they work in.
    // The project's own GUID is added here because Uids records only models.
    void TearDown() override {
        HalvoEditor::CHomeApp::GetInstance().UnInit();
        ZKSmartDB::FreeIDBDirector();
        made.append(project);
        for (const QString& guid : made) QDir(HalvoEditor::GetAppDataDir() + "/proj_" + guid).removeRecursively();
    }
    static std::wstring DataDir() { return HalvoEditor::GetAppDataDir().toStdWString(); }

    // A row outside the list gives null instead of an invalid access, since QList::value then
    // returns a default pointer.
    State* Entry(int row) const { return qobject_cast<State*>(bim->projList().value(row)); }
    // Entries are found by name because the list is ordered by uid, which differs from run to run.
    State* EntryNamed(const QString& name) const {
        for (QObject* object : bim->projList())
            if (qobject_cast<State*>(object)->name() == name) return qobject_cast<State*>(object);
        return nullptr;
    }
    QStringList Uids() const {
        QStringList uids;
        for (QObject* object : bim->projList()) uids.append(qobject_cast<State*>(object)->uid());
        // Remembers each uid seen, so that TearDown also deletes the folders of models that have
        // left the list by then. Duplicates do no harm: removing a folder that is gone succeeds.
        made += uids;
        return uids;
    }
    // False when the time runs out, so callers assert it before they look at results.
    bool Idle() const {
        return waitUntil([this] { return !bim->isConverting(); }, kConvertTimeoutMs);
    }
    // The GUIDs attached to the project in a fresh reading of the data folder.
    QStringList SavedAttachments() const {
        // A new manager instead of store, so that a change made only in store's memory and never
        // saved does not count.
        ZKSmartDB::CZKDBProjMgr reader;
        reader.SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* proj = reader.OpenProj(fake::TestGuid(51), DataDir());
        std::vector<ZKSmartFormat::SZKFTGuid> guids;
        // A project that does not open, or has no model manager, yields an empty list.
        if (proj && proj->GetBimMgr()) proj->GetBimMgr()->GetBimProjGuidAry(guids);
        QStringList texts;
        for (const auto& guid : guids) texts.append(QString::fromStdWString(guid.GetText()));
        // Sorted for comparison as joined text; the expected lists are sorted too.
        texts.sort();
        return texts;
    }
    // The folder name "tower" is also the name under which the model is listed, which EntryNamed
    // relies on.
    QString Package() {
        ZKSmartDB::testing::SZkgCityBlock block;
        ImportTest::SPackageFiles files;
        files.comps = block.Components();
        return QString::fromStdWString(ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "tower", files)));
    }

    const QString project = QString::fromStdWString(fake::TestGuid(51).GetText());
    // Mutable because the const Uids adds to it.
    mutable QStringList made;
    TempDir inputs{"home-bim-inputs"};
    ZKSmartDB::IZKDBProjMgr* store = nullptr;
    CFloorInfoMgr* floorInfo = nullptr;
    CBimMgr* bim = nullptr;
};

TEST_F(BimModels, PackagesDrawingsAndModelsAreAttachedReplacedAndDetachedWithTheirFloors) {
    // Also makes the project the current one. addDwgProj and addFBXProj take no project and add to
    // the current one, so this has to come before them.
    bim->syncProjList(project);
    EXPECT_EQ(bim->currentBimGuid(), project);
    EXPECT_TRUE(bim->projList().isEmpty());
    const QString package = Package();
    // Created just before the additions, so it counts only the changes they cause.
    QSignalSpy converting(bim, &CBimMgr::isConvertingChanged);
    bim->add(project, QUrl::fromLocalFile(package));
    bim->addDwgProj(QUrl(ZK_DWG_DRAWING));
    bim->addFBXProj(QUrl(ZK_FBX_MODEL));
    QStringList uids = Uids();
    ASSERT_EQ(uids.size(), 3);
    EXPECT_TRUE(std::is_sorted(uids.begin(), uids.end())) << "listed by uid";
    // A GUID's text without braces: 32 hexadecimal digits and 4 hyphens.
    for (const QString& uid : uids) EXPECT_EQ(uid.size(), 36) << uid.toStdString();
    ASSERT_NE(EntryNamed("tower"), nullptr);
    EXPECT_EQ(EntryNamed("tower")->convertState(), ConvertState::Waiting);
    EXPECT_TRUE(bim->isConverting());
    ASSERT_TRUE(Idle());
    // One change when the first conversion is queued and one when the last has ended; the three
    // models do not signal separately.
    EXPECT_EQ(converting.size(), 2);

    const QString packageUid = EntryNamed("tower")->uid();
    for (const QString& uid : uids) {
        // Uids kept the list's order, so a uid's index there is also its row.
        State* state = qobject_cast<State*>(bim->projList()[uids.indexOf(uid)]);
        EXPECT_EQ(state->convertState(), ConvertState::Converted) << state->name().toStdString();
        // Only a project-data package can be replaced by a newer file, so this holds for one of
        // the three uids.
        EXPECT_EQ(bim->checkedUpdate(uid), uid == packageUid) << state->name().toStdString();
    }
    uids.sort();
    EXPECT_EQ(Joined(SavedAttachments()), Joined(uids)) << "attached and saved";
    EXPECT_EQ(floorInfo->GetAllFloorOrderInfo(project).value(packageUid), (QStringList{"F1", "F2"}));

    // Read back from the store, the drawing and the model are no packages either.
    bim->syncProjList(project);
    EXPECT_EQ(Joined(Uids()), Joined(uids));
    for (const QString& uid : uids) EXPECT_EQ(bim->checkedUpdate(uid), uid == packageUid);

    // Replacing does not reuse the entry: a new one with its own uid takes its place and remembers
    // the old uid in the second part of attathInfo.
    bim->update(project, QUrl::fromLocalFile(package), packageUid, true, false);
    State* replacing = EntryNamed("tower");
    ASSERT_NE(replacing, nullptr);
    const QString newUid = replacing->uid();
    EXPECT_NE(newUid, packageUid);
    EXPECT_EQ(replacing->attathInfo()->second, packageUid);
    EXPECT_TRUE(replacing->isLevelModel());
    // The old uid stops being updatable as soon as the replacement is queued, before the wait for
    // its conversion.
    EXPECT_FALSE(bim->checkedUpdate(packageUid));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(replacing->convertState(), ConvertState::Converted);
    QStringList replaced = uids;
    replaced.replace(replaced.indexOf(packageUid), newUid);
    // The new uid may sort to another place than the old one, so the expected list is sorted again
    // after the swap.
    replaced.sort();
    EXPECT_EQ(Joined(Uids()), Joined(replaced));
    EXPECT_EQ(Joined(SavedAttachments()), Joined(replaced));
    EXPECT_FALSE(floorInfo->GetAllFloorOrderInfo(project).contains(packageUid));
    EXPECT_TRUE(floorInfo->GetAllFloorOrderInfo(project).contains(newUid));

    QSignalSpy listed(bim, &CBimMgr::projListChanged);
    // Checked without a wait: the list, the saved attachments and the floors have all changed when
    // remove returns.
    bim->remove(project, newUid);
    EXPECT_EQ(listed.size(), 1);
    EXPECT_FALSE(Uids().contains(newUid));
    EXPECT_FALSE(SavedAttachments().contains(newUid));
    EXPECT_FALSE(floorInfo->GetAllFloorOrderInfo(project).contains(newUid));
}

// Three conversions run together: one whose file is refused, one whose project is unknown and one
// that succeeds. The entries are then followed through synchronisation, refused updates and a
// cancellation.
TEST_F(BimModels, RefusedFilesAndUnknownProjectsFailAndPendingWorkSurvivesASynchronisation) {
    QtMessageCapture log;
    bim->syncProjList(project);
    QSignalSpy listed(bim, &CBimMgr::projListChanged);
    bim->add(project, QUrl());
    bim->addDwgProj(QUrl());
    EXPECT_TRUE(listed.isEmpty()) << "an empty file adds nothing";

    inputs.write("broken.fbx", "not a model");
    bim->addFBXProj(QUrl::fromLocalFile(QString::fromStdString(inputs.file("broken.fbx"))));
    // A model for a project the store does not have: converted, but attached nowhere.
    const QString unknown = QString::fromStdWString(fake::TestGuid(52).GetText());
    // Sends the next model to the unknown project, since addFBXProj goes by the current GUID.
    bim->setCurrentBimGuid(unknown);
    bim->addFBXProj(QUrl(ZK_FBX_MODEL));
    // Recorded while this project is current; after the switch back its entry is no longer listed
    // and its folder would be left behind.
    made += Uids();
    // The pointer is kept because the entry cannot be reached through the list once the project
    // changes.
    State* unattached = Entry(0);
    bim->setCurrentBimGuid(project);
    bim->addDwgProj(QUrl(ZK_DWG_DRAWING));
    made += Uids();
    ASSERT_EQ(bim->projList().size(), 2) << "the other project's entry is not listed";
    // The store has neither model attached yet, so a list built from the store alone would lose
    // both.
    bim->syncProjList(project);
    ASSERT_EQ(bim->projList().size(), 2) << "conversions under way stay listed";
    ASSERT_TRUE(Idle());
    EXPECT_EQ(EntryNamed("broken")->convertState(), ConvertState::ConvertFailed);
    ASSERT_NE(unattached, nullptr);
    EXPECT_EQ(unattached->convertState(), ConvertState::ConvertFailed) << "a model the store did not take";
    const QString drawing = EntryNamed("fixture-r2000")->uid();
    EXPECT_EQ(EntryNamed("fixture-r2000")->convertState(), ConvertState::Converted);
    // With a single attachment the joined text is just that uid, so this also proves that the
    // other two models were not attached.
    EXPECT_EQ(Joined(SavedAttachments()), drawing.toStdString()) << "attached after the synchronisation";

    bim->syncProjList(unknown);
    ASSERT_EQ(bim->projList().size(), 0) << "its failed entry is dropped";
    bim->syncProjList(project);
    EXPECT_EQ(Joined(Uids()), drawing.toStdString()) << "the failed conversion is dropped";

    // An empty file, an unknown project and an unknown model in turn; each logs its own message
    // once and leaves the list as it was.
    bim->update(project, QUrl(), drawing);
    bim->update(QString::fromStdWString(fake::TestGuid(53).GetText()), QUrl(ZK_DWG_DRAWING), drawing);
    bim->update(project, QUrl(ZK_DWG_DRAWING), "none");
    EXPECT_EQ(log.count("file not exist"), 1);
    EXPECT_EQ(log.count("bim proj not exist"), 1);
    EXPECT_EQ(log.count("vxm proj not exist none"), 1);
    EXPECT_EQ(Joined(Uids()), drawing.toStdString());
    // Called by name through the meta-object system, and directly because bim lives in this
    // thread, so the message is logged before the next line.
    QMetaObject::invokeMethod(bim, "onReadyConvertVxm", Q_ARG(QString, "nobody"), Q_ARG(QString, ""), Q_ARG(int, 2));
    EXPECT_EQ(log.count("not found state with nobody"), 1);

    // Cancelled, the pending model is forgotten and never attached, also once its converter has ended.
    bim->addFBXProj(QUrl(ZK_FBX_MODEL));
    QStringList pending = Uids();
    pending.removeAll(drawing);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_TRUE(bim->isConverting());
    // Empties the whole list, the attached drawing included, but leaves the drawing's saved
    // attachment alone.
    bim->cancle(project);
    EXPECT_FALSE(bim->isConverting());
    EXPECT_TRUE(bim->projList().isEmpty());
    EXPECT_TRUE(floorInfo->GetAllFloorOrderInfo(project).isEmpty());
    // The converter process may outlive the cancellation. Only after it has ended can the check
    // below show that a late result was not attached.
    ASSERT_TRUE(waitUntil([&] { return !ConverterRuns(pending.front()); }, kConvertTimeoutMs));
    EXPECT_EQ(Joined(SavedAttachments()), drawing.toStdString());
}

}  // namespace
