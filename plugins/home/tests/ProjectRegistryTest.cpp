// The local project registry "ProjectConfig.json" against projects made in the
// data folder of a temporary program folder: Base64 storage, the enterprise
// filter, entries kept while not listed, and a damaged file kept aside.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"

namespace {

using HalvoEditor::CLocalProjectInfoMgr;
namespace fake = ZKSmartDB::testing;

// GUID text as the database layer prints it. The registry compares GUIDs as exact strings, so
// expectations have to use this spelling, letter case included.
QString Id(int n) { return QString::fromStdWString(fake::TestGuid(n).GetText()); }

// The SDK plug-in's view: the enterprise "ep1" is logged in and knows the named projects.
class FakeProjectInfo : public HalvoSDK::IProjectInfoMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    // Edits the caller's list in place: an entry stays only if its customMap holds epId with the
    // value ep1. A missing epId is treated like a foreign one. The keys are matched in plain text,
    // so Base64 must already be decoded by then.
    void FilterLocalProjects(std::list<HalvoSDK::TLocalProjInfo>& projects) override {
        projects.remove_if([](const HalvoSDK::TLocalProjInfo& p) {
            const auto ep = p.customMap.find(L"epId");
            return ep == p.customMap.end() || ep->second != L"ep1";
        });
    }
    // For a GUID absent from names the function returns without touching info, so whatever the
    // caller put there beforehand survives. The tests with a project unknown to the plug-in depend
    // on this.
    void GetProjectInfo(const std::wstring& guid, HalvoSDK::TLocalProjInfo& info) override {
        const auto known = names.find(guid);
        if (known == names.end()) return;
        info.guid = guid;
        info.name = known->second;
        info.customMap = {{L"epId", L"ep1"}, {L"epName", L"一号企业"}};
    }
    // Records GUIDs in call order, so a test can check both which projects were announced and how
    // often.
    void AddLocalProject(const HalvoSDK::TLocalProjInfo& project) override { announced.push_back(project.guid); }

    // GUID text to project name. Empty unless a test fills it, in which case GetProjectInfo
    // answers for those GUIDs alone.
    std::map<std::wstring, std::wstring> names;
    std::vector<std::wstring> announced;
};

QJsonObject Entry(const QString& guid, const QString& name, const QJsonObject& custom) {
    return {{"guid", guid}, {"name", name}, {"customMap", custom}};
}

// Turns a readable entry into the stored form: keys and string values become Base64 of their UTF-8
// bytes, and nested objects are encoded the same way. For example, the key "name" becomes
// "bmFtZQ==". Other values pass through unchanged, so a number stays a bare JSON number under an
// encoded key.
QJsonObject Encoded(const QJsonObject& plain) {
    QJsonObject out;
    for (auto m = plain.begin(); m != plain.end(); ++m) {
        const QString key = QString::fromLatin1(m.key().toUtf8().toBase64());
        if (m.value().isObject())
            out.insert(key, Encoded(m.value().toObject()));
        else
            out.insert(key, m.value().isString() ? QString::fromLatin1(m.value().toString().toUtf8().toBase64())
                                                 : m.value());
    }
    return out;
}

// Each test gets a new fixture, hence its own temporary folder and fake plug-in. Registries are
// locals of the test body, so they are destroyed before TearDown frees the director and before
// sdk, whose address they were given, goes away.
class ProjectRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, so the project manager is not
        // used after a failed initialisation.
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
        ZKSmartDB::GetIDBDirector()->GetProjMgr()->SetUpdateOnOpen(false);
    }
    void TearDown() override { ZKSmartDB::FreeIDBDirector(); }

    // A project saved in the data folder and closed again.
    void MakeProject(int n) {
        ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        // The name given here is what a rebuilt registry shows for a project the plug-in does not
        // know.
        ASSERT_NE(projects->CreateProj(fake::TestGuid(n), L"stored name", L"CIM", {}, app.wide("data")), nullptr);
        // Saving comes before closing, so that the project is on disk for a registry to find once
        // it is no longer open.
        ASSERT_TRUE(projects->SaveChange());
        ASSERT_TRUE(projects->CloseProj(fake::TestGuid(n)));
    }
    // Takes readable entries and encodes the objects. Anything else, such as a bare number, is
    // written as it is, which lets a test plant a malformed entry.
    void WriteRegistry(const QJsonArray& plainEntries) {
        QJsonArray stored;
        for (const QJsonValue& entry : plainEntries)
            stored.append(entry.isObject() ? QJsonValue(Encoded(entry.toObject())) : entry);
        app.write("ProjectConfig.json", QJsonDocument(stored).toJson().toStdString());
    }
    // The file's entries, decoded by the test.
    QJsonArray StoredEntries() const {
        // Decodes without help from the registry, so a mistake made there in both directions
        // cannot cancel out. Values that are not strings decode to "", and an entry that is not an
        // object decodes to {}. Text that does not parse as an array gives an empty result.
        QJsonArray plain;
        const QJsonArray stored = QJsonDocument::fromJson(QByteArray::fromStdString(app.read("ProjectConfig.json"))).array();
        for (const QJsonValue& entry : stored) {
            QJsonObject decoded;
            // toObject returns by value. The named copy keeps begin() and end() on one object that
            // outlives the loop.
            const QJsonObject object = entry.toObject();
            for (auto m = object.begin(); m != object.end(); ++m) {
                const QString key = QString::fromUtf8(QByteArray::fromBase64(m.key().toLatin1()));
                if (m.value().isObject()) {
                    QJsonObject inner;
                    const QJsonObject o = m.value().toObject();
                    for (auto i = o.begin(); i != o.end(); ++i)
                        inner.insert(QString::fromUtf8(QByteArray::fromBase64(i.key().toLatin1())),
                                     QString::fromUtf8(QByteArray::fromBase64(i.value().toString().toLatin1())));
                    decoded.insert(key, inner);
                } else {
                    decoded.insert(key, QString::fromUtf8(QByteArray::fromBase64(m.value().toString().toLatin1())));
                }
            }
            plain.append(decoded);
        }
        return plain;
    }
    QString AppDir() const { return QString::fromStdString(app.path().string()); }

    TempDir app{"home-registry"};
    FakeProjectInfo sdk;
};

TEST_F(ProjectRegistry, ListsOnlyOpenProjectsOfTheEnterpriseAndKeepsEveryEntryInTheFile) {
    MakeProject(1);
    MakeProject(3);
    MakeProject(4);
    // One entry for each reason to be left out: project 2 was never made, 3 belongs to ep2, 4 has
    // no epId, the fifth has a path in place of a GUID, and the last is not an object. Only the
    // first should be listed.
    const QJsonArray entries{
        Entry(Id(1), "北楼", {{"epId", "ep1"}, {"epName", "一号企业"}, {"level", 7}}),
        Entry(Id(2), "folder gone", {{"epId", "ep1"}}),
        Entry(Id(3), "other enterprise", {{"epId", "ep2"}}),
        Entry(Id(4), "no enterprise", {}),
        Entry("../proj_" + Id(1), "escapes the data folder", {{"epId", "ep1"}}),
        QJsonValue(5),
    };
    WriteRegistry(entries);
    {
        CLocalProjectInfoMgr registry(AppDir(), &sdk);
        registry.Init();
        EXPECT_EQ(registry.GetLocalGuids(), QStringList{Id(1)});
        ASSERT_EQ(registry.GetLocalProjects().size(), 1u);
        const HalvoSDK::TLocalProjInfo record = registry.GetLocalProjects().front();
        EXPECT_EQ(record.name, L"北楼");
        EXPECT_EQ(record.customMap.at(L"epName"), L"一号企业");
        // The number 7 is read as empty text, but its key stays: at() would throw if it were
        // missing.
        EXPECT_EQ(record.customMap.at(L"level"), L"");
        EXPECT_EQ(sdk.announced, std::vector<std::wstring>{Id(1).toStdWString()});
        EXPECT_TRUE(registry.IsLocalProject(Id(1)));
        // This check needs a letter in the GUID text that toUpper changes.
        EXPECT_FALSE(registry.IsLocalProject(Id(1).toUpper()));
        EXPECT_TRUE(registry.DamagedFileKeptAt().isEmpty());
        registry.UnInit();
    }
    EXPECT_EQ(app.read("ProjectConfig.json").find("北楼"), std::string::npos) << "names are stored as Base64";
    // Read after UnInit and after the registry's scope has ended, so it covers everything the
    // registry wrote during its life.
    const QJsonArray saved = StoredEntries();
    ASSERT_EQ(saved.size(), entries.size());
    EXPECT_EQ(saved[0].toObject()["customMap"].toObject()["level"], "");
    // Unlisted entries keep their position as well as their content, since index i is compared
    // with index i.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(saved[i], entries[i]);
    EXPECT_EQ(saved[5], QJsonObject());
}

TEST_F(ProjectRegistry, AddsAndRemovesWritingTheFileEachTime) {
    MakeProject(1);
    MakeProject(2);
    sdk.names = {{Id(1).toStdWString(), L"known"}};
    WriteRegistry({});
    CLocalProjectInfoMgr registry(AppDir(), &sdk);
    registry.Init();
    EXPECT_TRUE(registry.GetLocalGuids().isEmpty());

    registry.AddLocalProject(Id(1));
    // The repeated call must add nothing: three calls leave two entries.
    registry.AddLocalProject(Id(1));
    registry.AddLocalProject(Id(2));  // unknown to the SDK plug-in: kept under its GUID
    EXPECT_EQ(registry.GetLocalGuids(), (QStringList{Id(1), Id(2)}));
    // The registry is still alive and UnInit has not run, so these entries can only come from the
    // add calls themselves.
    QJsonArray saved = StoredEntries();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0], Entry(Id(1), "known", {{"epId", "ep1"}, {"epName", "一号企业"}}));
    EXPECT_EQ(saved[1].toObject()["guid"], Id(2));

    registry.RemoveLocalProject(Id(1).toUpper());
    EXPECT_EQ(StoredEntries().size(), 2) << "GUIDs compare exactly";
    registry.RemoveLocalProject(Id(1));
    EXPECT_EQ(registry.GetLocalGuids(), QStringList{Id(2)});
    saved = StoredEntries();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toObject()["guid"], Id(2));
}

TEST_F(ProjectRegistry, DamagedFileIsKeptAsideAndRebuiltFromTheProjectFolders) {
    MakeProject(1);
    MakeProject(2);
    sdk.names = {{Id(1).toStdWString(), L"known"}};
    // Starts like a real entry, but neither the object nor the array is closed, so it does not
    // parse.
    const std::string damaged = "[{\"Z3VpZA==\": \"MQ==\"";
    app.write("ProjectConfig.json", damaged);

    CLocalProjectInfoMgr registry(AppDir(), &sdk);
    registry.Init();
    ASSERT_FALSE(registry.DamagedFileKeptAt().isEmpty());
    // Strips the program folder and one separator, because app.read takes a path relative to it.
    // With a folder "/t/app" of 6 characters, mid(7) turns "/t/app/x.json" into "x.json".
    EXPECT_EQ(app.read(registry.DamagedFileKeptAt().mid(AppDir().size() + 1).toStdString()), damaged);
    EXPECT_EQ(registry.GetLocalGuids(), QStringList{Id(1)}) << "the enterprise filter still holds";
    const QJsonArray rebuilt = StoredEntries();
    // Both project folders are written back, although only project 1 passes the filter. Project 2
    // has no customMap, so it is in the file but not in the list.
    ASSERT_EQ(rebuilt.size(), 2);
    EXPECT_EQ(rebuilt[0], Entry(Id(1), "known", {{"epId", "ep1"}, {"epName", "一号企业"}}));
    EXPECT_EQ(rebuilt[1], Entry(Id(2), "stored name", {}));

    // A second damaged file does not overwrite the first one kept aside.
    const QString first = registry.DamagedFileKeptAt();
    app.write("ProjectConfig.json", "{");
    // A second registry on the same folder has to meet the file already kept aside by the first,
    // so it must choose another path and leave the old bytes alone.
    CLocalProjectInfoMgr again(AppDir(), &sdk);
    again.Init();
    EXPECT_NE(again.DamagedFileKeptAt(), first);
    EXPECT_EQ(app.read(first.mid(AppDir().size() + 1).toStdString()), damaged);
}

TEST_F(ProjectRegistry, SubProjectsComeAsTextWithoutDuplicatesOrEmpties) {
    ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    ZKSmartDB::IZKDBProj* proj = projects->CreateProj(fake::TestGuid(1), L"host", L"CIM", {}, app.wide("data"));
    ASSERT_NE(proj, nullptr);
    // Four components, two of which must not show up: the repeated 6 and the default GUID. The
    // expected result is 5 and 6.
    for (const ZKSmartFormat::SZKFTGuid& sub :
         {fake::TestGuid(6), fake::TestGuid(5), fake::TestGuid(6), ZKSmartFormat::SZKFTGuid()})
        projects->CreateComp(proj)->SetSubProjGuid(sub);
    ASSERT_TRUE(projects->SaveChange());
    ASSERT_TRUE(projects->CloseProj(fake::TestGuid(1)));

    CLocalProjectInfoMgr registry(AppDir(), &sdk);
    registry.Init();
    QStringList subs = registry.GetSubProjGuids(Id(1));
    // Sorted before comparing, so the test does not depend on the order in which the GUIDs are
    // returned.
    subs.sort();
    EXPECT_EQ(subs, (QStringList{Id(5), Id(6)}));
    // No project 9 was made, and the answer is an empty list.
    EXPECT_TRUE(registry.GetSubProjGuids(Id(9)).isEmpty());
}

}  // namespace
