// Floor information of projects made through the process's project manager:
// the stored "floorConfig" text, VXM and linked projects, matching and queries.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <initializer_list>
#include <string>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/bizshared/CFloorInfo.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"

namespace {

using namespace BIZSHARED::FLOORINFO;
using ZKSmartDB::IZKDBProj;
namespace fake = ZKSmartDB::testing;

using Mapping = QMap<QString, QStringList>;

// The text form of a numbered test GUID. Using the same number in Project, Attach and an
// expectation makes them speak of the same project.
QString Id(int n)
{
    return QString::fromStdWString(fake::TestGuid(n).GetText());
}

TCustomFloorName Floor(const QString& name, const Mapping& mapping = {})
{
    return TCustomFloorName{name, mapping};
}

// Joins the names in list order, so one string comparison checks both content and order. An empty
// list gives an empty string.
std::string Names(const QList<TCustomFloorName>& floors)
{
    QStringList names;
    for (const TCustomFloorName& floor : floors)
        names << floor.floorName;
    return names.join(',').toStdString();
}

// Gives each test its own project manager in the process director, since CFloorInfo is handed only
// ids and has to find the projects there. Host projects live under root; model projects are first
// made under source and then copied into a host.
class FloorInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
        mgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        mgr->SetUpdateOnOpen(false);
    }
    // Frees the director with its open projects, so the next test can reuse the same numbers. The
    // two folders are members and therefore outlive this call.
    void TearDown() override { ZKSmartDB::FreeIDBDirector(); }

    // A project of the given type in the working root, open in the process's manager.
    IZKDBProj* Project(int n, const wchar_t* type = L"BIM")
    {
        IZKDBProj* proj = mgr->CreateProj(fake::TestGuid(n), L"project", type, {}, root.wide());
        EXPECT_NE(proj, nullptr);
        return proj;
    }
    // A VXM project with the given floors, made elsewhere and attached to the host.
    void Attach(IZKDBProj* host, int n, std::initializer_list<const wchar_t*> floors)
    {
        // A second manager builds the model, so the process's manager first meets it when the host
        // attaches the copy.
        ZKSmartDB::CZKDBProjMgr other;
        other.SetUpdateOnOpen(false);
        IZKDBProj* vxm = other.CreateProj(fake::TestGuid(n), L"vxm", L"MODEL", {}, source.wide());
        ASSERT_NE(vxm, nullptr);
        ZKSmartDB::LevelInfoMap levels;
        int order = 0;
        // Braced initialisers are evaluated left to right, so the product uses the order before it
        // is incremented: three floors get 0, 3 and 6 as first value and 0, 1 and 2 as last.
        for (const wchar_t* floor : floors)
            levels[floor] = ZKSmartDB::SZKDBLevelInfo{3.0 * order, 3.0, order++};
        if (!levels.empty())
            vxm->SetLevelInfoMap(levels);
        // The model has to be saved before the next step, which copies it from the source folder.
        ASSERT_TRUE(other.SaveChange());
        ASSERT_NE(host->GetBimMgr()->AddBimProjByCopy(fake::TestGuid(n), source.wide()), nullptr);
    }
    static QString Stored(IZKDBProj* proj) { return QString::fromStdWString(proj->GetFloorConfig()); }

    TempDir root{"bizshared-root"};
    TempDir source{"bizshared-source"};
    ZKSmartDB::IZKDBProjMgr* mgr = nullptr;
};

TEST_F(FloorInfo, TheStoredConfigurationIsWrittenAndReadBack)
{
    IZKDBProj* host = Project(1);
    Attach(host, 2, {L"1F", L"2F"});
    CFloorInfo info(Id(1), "/data");
    info.InitFloorInfo({Id(1)});
    // The first load of a project without a configuration stores an empty array, although its
    // model already has two floors.
    EXPECT_EQ(Stored(host), "[]");

    // Covers three kinds of entry at once. Model 9 is not attached, so its mapping is kept with an
    // empty "bim_proj"; Roof is kept without any mapping; and 2F, which neither floor claims, is
    // added behind them as unmatched.
    info.SetMatchedFloorInfo({Floor("Ground", {{Id(2), {"1F"}}, {Id(9), {"X"}}}), Floor("Roof")});
    const QString text = Stored(host);
    EXPECT_EQ(text,
              "[{\"floor_name\":\"Ground\",\"isMatched\":true,\"mapping\":["
              "{\"bim_proj\":\"" + Id(1) + "\",\"floor_list\":[\"1F\"],\"id\":\"" + Id(2) + "\"},"
              "{\"bim_proj\":\"\",\"floor_list\":[\"X\"],\"id\":\"" + Id(9) + "\"}]},"
              "{\"floor_name\":\"Roof\",\"isMatched\":true,\"mapping\":[]},"
              "{\"floor_name\":\"2F\",\"isMatched\":false,\"mapping\":["
              "{\"bim_proj\":\"" + Id(1) + "\",\"floor_list\":[\"2F\"],\"id\":\"" + Id(2) + "\"}]}]");
    // The argument is a reference to the object's own list, so the setter must not lose its input
    // while it rebuilds the floors.
    info.SetMatchedFloorInfo(info.GetMatchedFloorInfo());
    EXPECT_EQ(Stored(host), text) << "saving again without a change";

    CFloorInfo copy = info;
    // The copy has the same project id, so this overwrites the stored text while the floors held
    // by info must stay. The save two lines below puts the text back for the later comparisons.
    copy.SetMatchedFloorInfo({});
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Ground,Roof,2F") << "the source keeps its floors";
    info.SetMatchedFloorInfo(info.GetMatchedFloorInfo());

    CFloorInfo reread(Id(1), "/data");
    reread.InitFloorInfo({Id(1)});
    EXPECT_EQ(reread.GetAllFloorInfo(), info.GetAllFloorInfo());
    EXPECT_EQ(Stored(host), text);

    CFloorInfo untouched(Id(1), "/data");
    untouched.InitFloorInfo({});
    EXPECT_TRUE(untouched.GetAllFloorInfo().isEmpty());
    EXPECT_EQ(Stored(host), text) << "an empty list writes nothing";
}

// Each text is loaded by a fresh object. Text that is not an array of objects yields no floors.
// Two entries named A that are marked as matched both stay, while two named B without the mark
// become one.
TEST_F(FloorInfo, StoredTextsLoadAsTheyStand)
{
    struct Case {
        const char* stored;
        const char* floors;
    } cases[] = {
        {"", ""},
        {"not json", ""},
        {"{\"floor_name\":\"1F\"}", ""},
        {"[{\"floor_name\":\"1F\"}]", "1F"},
        {"[{\"floor_name\":\"A\",\"isMatched\":true},{\"floor_name\":\"A\",\"isMatched\":true}]", "A,A"},
        {"[{\"floor_name\":\"B\",\"mapping\":[{\"id\":\"g\",\"floor_list\":[\"1\"]}]},"
         "{\"floor_name\":\"B\",\"mapping\":[{\"id\":\"g\",\"floor_list\":[\"2\"]}]}]", "B"},
        {"[3]", ""},
    };
    IZKDBProj* host = Project(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        host->SetFloorConfig(QString(c.stored).toStdWString());
        CFloorInfo info(Id(1), "/data");
        info.InitFloorInfo({Id(1)});
        EXPECT_EQ(Names(info.GetAllFloorInfo()), c.floors);
    }
    // The later B replaces the mapping of the earlier one instead of joining it, so "1" is gone,
    // and the number 3 in the floor list is read as the text "3".
    host->SetFloorConfig(L"[{\"floor_name\":\"B\",\"mapping\":[{\"id\":\"g\",\"floor_list\":[\"1\"]}]},"
                         L"{\"floor_name\":\"B\",\"mapping\":[{\"id\":\"g\",\"floor_list\":[\"2\",3]}]}]");
    CFloorInfo info(Id(1), "/data");
    info.InitFloorInfo({Id(1)});
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("B").mapping, (Mapping{{"g", {"2", "3"}}})) << "the later one";
}

// A stored text that is not JSON (here each cut of a saved configuration) is
// refused with the reason and kept: no operation saves over it.
TEST_F(FloorInfo, AStoredTextThatIsNotJsonIsKeptAndNeverSavedOver)
{
    IZKDBProj* host = Project(1);
    Attach(host, 2, {L"1F", L"2F"});
    const QString saved = "[{\"floor_name\":\"Ground\",\"isMatched\":true,\"mapping\":[{\"bim_proj\":\"\","
                          "\"floor_list\":[\"1F\"],\"id\":\"" + Id(2) + "\"}]}]";
    TempDir seeds;
    // Takes the lengths 1, 8, 15 and so on, stopping short of the full text. Each piece opens the
    // array without its closing bracket, so none of them can parse.
    for (int cut = 1; cut < saved.size(); cut += 7) {
        const QString damaged = saved.left(cut);
        SCOPED_TRACE(damaged.toStdString());
        host->SetFloorConfig(damaged.toStdWString());
        CFloorInfo info(Id(1), "/data");
        info.InitFloorInfo({Id(1)});
        EXPECT_TRUE(info.GetLastError().contains("is not JSON")) << info.GetLastError().toStdString();
        EXPECT_TRUE(info.GetAllFloorInfo().isEmpty());
        // With a readable configuration both this call and the next would save, so together they
        // try adding a model and replacing the matching.
        info.AddVxmProj(Id(2));
        info.SetMatchedFloorInfo({Floor("Roof")});
        EXPECT_EQ(Stored(host), damaged);
        EXPECT_TRUE(info.GetLastError().contains("not saved over it")) << info.GetLastError().toStdString();
        // One cut is enough as a seed for the fuzzer: the shortest, a lone opening bracket.
        if (cut == 1) {
            seeds.write("cut.json", damaged.toStdString());
            keepAsFuzzSeed(seeds.file("cut.json"), "floor_config_fuzzer", "cut.json");
        }
    }
    host->SetFloorConfig(saved.toStdWString());
    // A new object reads the whole text and starts without an error, which shows that the refusal
    // hangs on the text read and not on the project.
    CFloorInfo mended(Id(1), "/data");
    mended.InitFloorInfo({Id(1)});
    EXPECT_TRUE(mended.GetLastError().isEmpty()) << mended.GetLastError().toStdString();
    EXPECT_EQ(Names(mended.GetAllFloorInfo()), "Ground");
    mended.SetMatchedFloorInfo({Floor("Roof")});
    EXPECT_NE(Stored(host), saved) << "a readable configuration is saved as before";
}

TEST_F(FloorInfo, MatchingAndTheQueries)
{
    IZKDBProj* host = Project(1);
    Attach(host, 2, {L"-1F", L"2F", L"10F"});
    Attach(host, 3, {L"2F", L"RF", L"rf"});
    CFloorInfo info(Id(1), "/data");
    info.InitFloorInfo({Id(1)});
    const QString a = Id(2), b = Id(3);

    // Names compare as text here, so "10F" comes before "2F" because '1' sorts before '2'. The
    // order query on the next line follows the order given to Attach instead.
    EXPECT_EQ(info.GetFloorNamesByVxmGuid(a), (QStringList{"-1F", "10F", "2F"})) << "code-unit order";
    EXPECT_EQ(info.GetAllFloorOrderInfo(), (Mapping{{a, {"-1F", "2F", "10F"}}, {b, {"2F", "RF", "rf"}}}));
    EXPECT_TRUE(info.GetFloorNamesByVxmGuid(Id(9)).isEmpty());
    const QList<TCustomFloorName> defaults = info.GetDefaultFloorInfo();
    // The models have three floors each and share 2F, which becomes one default floor mapped to
    // both. RF and rf stay apart, so 3 + 3 - 1 gives 5.
    ASSERT_EQ(defaults.size(), 5);
    EXPECT_EQ(defaults.at(1), Floor("2F", {{a, {"2F"}}, {b, {"2F"}}}));
    EXPECT_TRUE(info.GetAllFloorInfo().isEmpty()) << "nothing matched yet";

    // Saving an empty matching is still a save: from then on the real floors are listed as
    // unmatched, where before the list was empty.
    info.SetMatchedFloorInfo({});
    EXPECT_EQ(info.GetAllFloorInfo().size(), 5) << "every real floor unmatched";
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("rf"), Floor("rf", {{b, {"rf"}}})) << "letter case counts";

    info.SetMatchedFloorInfo({Floor("Top", {{b, {"RF"}}}), Floor("Ground", {{a, {"2F"}}})});
    const QList<TCustomFloorName> all = info.GetAllFloorInfo();
    EXPECT_EQ(Names(all.mid(0, 2)), "Top,Ground") << "matched floors keep their order";
    // Two matched floors and the four left over: -1F and 10F of the first model, 2F and rf of the
    // second.
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("2F"), Floor("2F", {{b, {"2F"}}})) << "claimed for a only";
    EXPECT_EQ(info.GetFloorInfoByRealFloor({a, "2F"}).floorName, "Ground");
    EXPECT_EQ(info.GetFloorInfoByRealFloor({b, "2F"}).floorName, "2F");
    EXPECT_EQ(info.GetFloorInfoByRealFloor({a, "RF"}), TCustomFloorName());
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("Nowhere"), TCustomFloorName());

    // Two floors now bear the name 2F, this matched one and the unmatched one left for the second
    // model, so the lookup has to choose.
    info.SetMatchedFloorInfo({Floor("2F", {{a, {"2F"}}})});
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("2F"), Floor("2F", {{a, {"2F"}}})) << "the matched floor first";
    const QList<TCustomFloorName>& matched = info.GetMatchedFloorInfo();
    info.SetMatchedFloorInfo({Floor("X"), Floor("Y")});
    EXPECT_EQ(matched.size(), 2) << "the reference follows the object";
}

TEST_F(FloorInfo, VxmProjectsAreFiledRemovedAndReplaced)
{
    IZKDBProj* host = Project(1);
    Attach(host, 2, {L"1F"});
    CFloorInfo info(Id(1), "/data");
    info.InitFloorInfo({Id(1)});
    // Both floors are matched by the user, but 2F holds no real floor yet. The later steps rely on
    // this to tell a kept matched floor from a dropped unmatched one.
    info.SetMatchedFloorInfo({Floor("2F"), Floor("Lobby", {{Id(2), {"1F"}}})});

    Attach(host, 3, {L"2F", L"3F"});
    const QString c = Id(3);
    // The first pass adds the new model's 2F to the custom floor of that name and files 3F as a
    // new one. The second pass must change nothing, so the list stays {"2F"} and does not grow to
    // {"2F", "2F"}.
    for (int filing = 0; filing < 2; ++filing) {
        SCOPED_TRACE(filing);
        info.AddVxmProj(c);
        EXPECT_EQ(info.GetFloorInfoByAliasFloor("2F"), Floor("2F", {{c, {"2F"}}}));
        EXPECT_EQ(info.GetFloorInfoByAliasFloor("3F"), Floor("3F", {{c, {"3F"}}})) << "no floor filed twice";
    }
    EXPECT_TRUE(Stored(host).contains("\"floor_list\":[\"3F\"]"));

    info.AddVxmProj(Id(9));
    EXPECT_EQ(info.GetAllFloorOrderInfo().value(Id(9)), QStringList()) << "listed without floors";
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "2F,Lobby,3F");

    Attach(host, 4, {L"3F", L"Lobby"});
    // Swaps model 3 for model 4. The matched 2F loses its only real floor but stays, Lobby gains
    // the new model's floor of the same name, and 3F is now mapped to model 4 alone.
    info.UpdateVxmProj(c, Id(4));
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("2F"), Floor("2F")) << "kept with an empty mapping";
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("Lobby").mapping, (Mapping{{Id(2), {"1F"}}, {Id(4), {"Lobby"}}}));
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("3F"), Floor("3F", {{Id(4), {"3F"}}}));

    info.RemoveVxmProj(Id(4));
    // The unmatched 3F disappears with its last real floor, while the matched 2F stays although it
    // is empty.
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "2F,Lobby");
    EXPECT_EQ(info.GetFloorInfoByAliasFloor("Lobby").mapping, (Mapping{{Id(2), {"1F"}}}));
    info.RemoveVxmProj(Id(9));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "2F,Lobby");
}

// Here the floor information belongs to a "common" project, and the models hang on the "BIM"
// projects linked to it. None of them has a stored configuration at the start.
TEST_F(FloorInfo, LinkedProjectsFiledByVxmProjectWithoutStoredConfiguration)
{
    Project(5, L"common");
    IZKDBProj* first = Project(1);
    IZKDBProj* second = Project(2);
    Attach(first, 3, {L"1F"});
    Attach(second, 4, {L"1F", L"2F"});
    CFloorInfo info(Id(5), "/data");
    info.InitFloorInfo({Id(1)});
    info.SetMatchedFloorInfo({Floor("Ground", {{Id(3), {"1F"}}})});

    // Ground claims 1F of model 3 only, so the 1F of model 4 is filed under its own name beside
    // 2F. The stored text names project 2 as the one these floors came through.
    info.AddLinkedProj(Id(2));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Ground,1F,2F");
    EXPECT_TRUE(Stored(mgr->OpenProj(fake::TestGuid(5), L"")).contains("\"bim_proj\":\"" + Id(2) + "\""));

    info.RemoveLinkedProj(Id(9));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Ground,1F,2F") << "an id that is not linked";
    info.RemoveLinkedProj(Id(2));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Ground");
    // The link's model leaves the floor order as well, not just the list of floors.
    EXPECT_EQ(info.GetAllFloorOrderInfo().keys(), QStringList{Id(3)});
}

TEST_F(FloorInfo, LinkedProjectsBringTheirStoredConfiguration)
{
    IZKDBProj* scene = Project(5, L"common");
    IZKDBProj* first = Project(1);
    IZKDBProj* second = Project(2);
    Attach(second, 4, {L"1F"});
    // Each project has its own text here: empty for the first, Hall for the second and Own for the
    // scene. The load must show the scene's.
    first->SetFloorConfig(L"[]");
    second->SetFloorConfig(L"[{\"floor_name\":\"Hall\",\"isMatched\":true,\"mapping\":"
                           L"[{\"id\":\"" + Id(4).toStdWString() + L"\",\"floor_list\":[\"1F\"]}]}]");
    scene->SetFloorConfig(L"[{\"floor_name\":\"Own\",\"isMatched\":true,\"mapping\":[]}]");
    CFloorInfo info(Id(5), "/data");
    info.InitFloorInfo({Id(1)});
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Own");

    // Hall arrives as a matched floor that already claims 1F of model 4, so no separate 1F is
    // filed for it.
    info.AddLinkedProj(Id(2));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Own,Hall");
    EXPECT_EQ(info.GetFloorInfoByRealFloor({Id(4), "1F"}).floorName, "Hall");

    info.RemoveLinkedProj(Id(9));
    EXPECT_EQ(Names(info.GetAllFloorInfo()), "Own,Hall") << "the user's matching stays";
    // Removing a project that really is linked clears Own along with Hall and stores the empty
    // array, unlike the unknown id above, which leaves both.
    info.RemoveLinkedProj(Id(2));
    EXPECT_TRUE(info.GetAllFloorInfo().isEmpty());
    EXPECT_EQ(Stored(scene), "[]");
}

}  // namespace
