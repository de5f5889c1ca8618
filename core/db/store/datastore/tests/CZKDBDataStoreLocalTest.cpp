/*
 * Tests the local side of the project store: where its SQLite files lie, how writes set a row's
 * flag and version, and what the readers return or refuse. Each fixture test gets a temporary
 * folder, a new project GUID and an owner that collects error text, and writes through the store
 * under test. Many results are then read back past the store, straight from the tables, so that
 * removed rows and stored flags are visible too. Failures are provoked with duplicate ids,
 * overwritten files and broken row text, to check that old data survives or that the reason
 * reaches the owner.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/tests/StoreTestSupport.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/TestStoreOwner.h"

namespace ZKSmartDB::testing {
namespace {

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// Member order matters: owner_ is built from root_ and proj_, and store_ is handed a pointer to
// owner_. Members are destroyed in reverse, so the store goes before its owner and the folder goes
// last.
class DataStoreLocalTest : public ::testing::Test
{
protected:
    void SetUp() override { store_.Init(&owner_); }

    std::string compPath() const { return store_.StorePath(KIND_COMP); }
    // Reads the table directly instead of through the store, so rows flagged as removed are
    // included, along with their Flag, Ver and text.
    std::map<std::string, RawRow> comps() const { return RawRows(compPath(), "zkdb_comp"); }
    std::string projGuid() const { return utf8(proj_.GetText()); }

    TempDir root_{"zk_store"};
    Guid proj_ = NewGuid();
    TestStoreOwner owner_{nullptr, root_.wide(), proj_};
    CZKDBDataStore store_;
};

TEST_F(DataStoreLocalTest, LaysOutTablesAndFilesOfTheProjectFolder)
{
    // Guid is the primary key, and the tests that need a failing insert rely on it: a second row
    // with the same id breaks the constraint.
    EXPECT_EQ(CZKDBDataStore::MakeRowTableSql("zkdb_comp"),
              "CREATE TABLE IF NOT EXISTS zkdb_comp('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,"
              "'Ver' INT NOT NULL,'Flag' INT NOT NULL)");
    const std::string folder = root_.file("proj_" + projGuid()) + "/";
    EXPECT_EQ(store_.StorePath(KIND_PROJ), folder + "projdata.db3");
    EXPECT_EQ(store_.StorePath(KIND_ASS), folder + "projdata.db3");
    EXPECT_EQ(store_.StorePath(KIND_RES), folder + "projdata.db3");
    EXPECT_EQ(store_.StorePath(KIND_BIMPROP), folder + "bimpropdata.db3");
    // 5 is no kind with a store file, so the path is empty rather than that of some default file.
    EXPECT_EQ(store_.StorePath(5), "");
    EXPECT_EQ(store_.GetServerKind(KIND_BIMPROP), L"component/bimProperties");

    CreateRows(store_, KIND_BIMPROP, 1, L"prop");
    EXPECT_EQ(RawRows(store_.StorePath(KIND_BIMPROP), "zkdb_bimprop").size(), 1u);
    // The row went to bimpropdata.db3, so its table must not turn up in projdata.db3 as well.
    EXPECT_FALSE(HasTable(store_.StorePath(KIND_PROJ), "zkdb_bimprop"));
    EXPECT_TRUE(HasTable(store_.StorePath(KIND_PROJ), "zkdb_proj"));
    EXPECT_TRUE(store_.TableExists(store_.StorePath(KIND_PROJ), "zkdb_proj"));
    EXPECT_TRUE(store_.RowExists(store_.StorePath(KIND_PROJ), "zkdb_proj", "Guid", projGuid()));
    store_.DeleteLocal();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DataStoreLocalTest, ChangeOperationsSetTheRowFlags)
{
    // Start: -1 no row, 0 from the server (Ver 4), 1 created, 2 changed after the server's.
    struct Case
    {
        const char* name;
        int start;
        int operation;
        int flag; // -1: no row afterwards
        int ver;
    };
    // A row created locally stays created when it is edited, which keeps it apart from rows the
    // server knows. Removal keeps the row and only flags it, even if it was never on the server.
    // For example, "change changed" starts from server version 4 with a local edit, and a further
    // edit leaves FLAG_CHANGED and Ver 4.
    const Case cases[] = {
        {"create", -1, ROW_CREATED, FLAG_CREATED, 0},  {"change clean", 0, ROW_CHANGED, FLAG_CHANGED, 4},
        {"change created", 1, ROW_CHANGED, FLAG_CREATED, 0}, {"change changed", 2, ROW_CHANGED, FLAG_CHANGED, 4},
        {"remove clean", 0, ROW_REMOVED, FLAG_REMOVED, 4}, {"remove created", 1, ROW_REMOVED, FLAG_REMOVED, 0},
        {"remove changed", 2, ROW_REMOVED, FLAG_REMOVED, 4}, {"change missing", -1, ROW_CHANGED, -1, 0},
        {"remove missing", -1, ROW_REMOVED, -1, 0},
    };
    CreateRows(store_, KIND_COMP, 0, L"");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own id, so all of them can share one store without meeting each
        // other's rows.
        const std::wstring id = L"row-" + std::to_wstring(index++);
        Json server = RowDoc(id, proj_, L"server");
        server[L"version"] = 4;
        // Start 2 needs two steps, the server row here and the local change further down, because
        // a change does not create a row that is missing.
        if (c.start == 0 || c.start == 2) {
            ASSERT_TRUE(store_.WriteServerRow(KIND_COMP, server));
        }
        if (c.start == 1) {
            ASSERT_TRUE(store_.WriteRows(KIND_COMP, {{ROW_CREATED, {RowDoc(id, proj_, L"local")}}}));
        }
        if (c.start == 2) {
            ASSERT_TRUE(store_.WriteRows(KIND_COMP, {{ROW_CHANGED, {RowDoc(id, proj_, L"local")}}}));
        }

        // Must succeed for the missing rows too: changing or removing an id without a row is no
        // error, it just writes nothing.
        ASSERT_TRUE(store_.WriteRows(KIND_COMP, {{c.operation, {RowDoc(id, proj_, L"edited")}}}));
        const auto rows = comps();
        const auto row = rows.find(utf8(id));
        if (c.flag < 0) {
            EXPECT_EQ(row, rows.end());
            continue;
        }
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->second.flag, c.flag);
        EXPECT_EQ(row->second.ver, c.ver);
        if (c.operation != ROW_REMOVED) {
            EXPECT_NE(row->second.info.find("edited"), std::string::npos);
        }
    }
}

TEST_F(DataStoreLocalTest, EmptyChangeSetTouchesNoDisk)
{
    // An empty change counts as success, but must not create the project folder or a database file
    // on the way.
    EXPECT_TRUE(store_.WriteChange(SZKDBChangeSet()));
    EXPECT_TRUE(std::filesystem::is_empty(root_.path()));
}

TEST_F(DataStoreLocalTest, ANewProjectWithoutAssembliesReadsItsKindsAsEmpty)
{
    ASSERT_TRUE(store_.WriteChange(ChangeOf(KIND_PROJ, ROW_CREATED, {ProjDoc(proj_)})));
    for (const int kind : {KIND_COMP, KIND_ASS}) {
        SCOPED_TRACE(kind);
        // Starts with one element, so an empty result proves that the reader cleared the vector
        // and did not merely add nothing.
        std::vector<Json> docs{Json()};
        EXPECT_TRUE(store_.ReadRowAry(kind, docs)) << utf8(owner_.lastError);
        EXPECT_TRUE(docs.empty());
    }
}

// Writing a part of the project also has to mark the project row. FLAG_CLEAN becomes FLAG_CHANGED,
// but FLAG_CREATED stays, since overwriting it would lose the fact that the project is new.
TEST_F(DataStoreLocalTest, ComponentChangeMarksACleanProjectRowChanged)
{
    struct Case
    {
        int projFlag;
        int expected;
    };
    for (const Case c : {Case{FLAG_CLEAN, FLAG_CHANGED}, Case{FLAG_CREATED, FLAG_CREATED}}) {
        SCOPED_TRACE(c.projFlag);
        store_.DeleteLocal();
        CreateRows(store_, KIND_COMP, 0, L"");
        // Goes straight to the table, to give the project row Ver 3 and the wanted flag without
        // the store's own flag rules.
        SetRawRow(store_.StorePath(KIND_PROJ), "zkdb_proj", projGuid(), 3, c.projFlag);
        ASSERT_TRUE(store_.WriteChange(ChangeOf(KIND_ASS, ROW_CREATED, {RowDoc(L"ass", proj_, L"a")})));
        EXPECT_EQ(RawRows(store_.StorePath(KIND_PROJ), "zkdb_proj").at(projGuid()).flag, c.expected);
    }
}

// One change set spans several tables and must be applied as a whole. This one edits c0, removes
// c1, adds a resource and then fails at the assemblies, after which the tables and the project
// flag must read as before.
TEST_F(DataStoreLocalTest, AChangeThatFailsWritesNoneOfItsRows)
{
    CreateRows(store_, KIND_COMP, 2, L"c");
    SetRawRow(store_.StorePath(KIND_PROJ), "zkdb_proj", projGuid(), 3, FLAG_CLEAN);
    SZKDBChangeSet change = ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"c0", proj_, L"edited")});
    change.compRows[ROW_REMOVED] = {RowDoc(L"c1", proj_, L"")};
    // Resource rows are grouped by the Flag value they are stored with, not by a ROW_ operation
    // like the other kinds.
    change.resRows[FLAG_CREATED] = {{L"/p/a.gltf", L"m1"}};
    // The second assembly has the first one's GUID: its insert fails after the
    // other kinds were written.
    change.assRows[ROW_CREATED] = {RowDoc(L"a", proj_, L"a"), RowDoc(L"a", proj_, L"again")};
    EXPECT_FALSE(store_.WriteChange(change));
    // UNIQUE is part of SQLite's own constraint message, so this shows both that the duplicate id
    // caused the failure and that the reason was passed on.
    EXPECT_NE(owner_.lastError.find(L"UNIQUE"), std::wstring::npos) << utf8(owner_.lastError);

    // The mark on the project row belongs to the same transaction. If it were written separately,
    // the project would count as changed with no change stored.
    EXPECT_EQ(RawRows(store_.StorePath(KIND_PROJ), "zkdb_proj").at(projGuid()).flag, FLAG_CLEAN);
    const auto rows = comps();
    EXPECT_NE(rows.at("c0").info.find("row 0"), std::string::npos);
    EXPECT_EQ(rows.at("c1").flag, FLAG_CREATED);
    EXPECT_TRUE(RawRows(compPath(), "zkdb_ass").empty());
    EXPECT_FALSE(store_.RowExists(compPath(), "zkdb_res", "Path", "/p/a.gltf"));

    // Without the duplicate the same change set goes through, so the failed attempt left nothing
    // behind that blocks a retry.
    change.assRows[ROW_CREATED].pop_back();
    ASSERT_TRUE(store_.WriteChange(change));
    EXPECT_EQ(RawRows(store_.StorePath(KIND_PROJ), "zkdb_proj").at(projGuid()).flag, FLAG_CHANGED);
    EXPECT_NE(comps().at("c0").info.find("edited"), std::string::npos);
    EXPECT_EQ(comps().at("c1").flag, FLAG_REMOVED);
    EXPECT_EQ(RawRows(compPath(), "zkdb_ass").size(), 1u);
    EXPECT_TRUE(store_.RowExists(compPath(), "zkdb_res", "Path", "/p/a.gltf"));
}

// Ordinary readers hide rows flagged as removed, while the GUID set readers still take ids from
// them. The row "sub" is created and then removed to show both.
TEST_F(DataStoreLocalTest, ReadersLeaveOutRemovedRowsButTheSetReadersDoNot)
{
    Json sub = RowDoc(L"sub", proj_, L"s");
    sub[L"subProjectIds"][0] = L"first";
    sub[L"subProjectIds"][1] = L"second";
    Json three = RowDoc(L"three", proj_, L"t");
    // Three ids instead of two: such a row adds nothing to the set of sub-project GUIDs checked
    // below.
    for (int i = 0; i < 3; ++i)
        three[L"subProjectIds"][i] = L"x" + std::to_wstring(i);
    Json bim = RowDoc(L"bim", proj_, L"b");
    bim[L"bimProjectIds"][0] = L"b1";
    bim[L"bimProjectIds"][1] = L"b2";
    Json ass = RowDoc(L"ass", proj_, L"PROJ_PROVIDER");
    ass[L"properties"][L"relProjId"] = L"rel";
    SZKDBChangeSet change = ChangeOf(KIND_COMP, ROW_CREATED, {sub, three, bim});
    change.assRows[ROW_CREATED] = {ass};
    change.projRows[ROW_CREATED] = {ProjDoc(proj_, L"BIM")};
    ASSERT_TRUE(store_.WriteChange(change));
    ASSERT_TRUE(store_.WriteRows(KIND_COMP, {{ROW_REMOVED, {sub}}}));

    Json doc;
    Guid subGuid;
    subGuid.SetText(L"sub");
    EXPECT_FALSE(store_.ReadRow(KIND_COMP, subGuid, doc));
    std::vector<Json> docs;
    ASSERT_TRUE(store_.ReadRowAry(KIND_COMP, docs));
    // "three" and "bim" are left of the three components, as "sub" is flagged as removed.
    EXPECT_EQ(docs.size(), 2u);
    std::set<Guid> subs, rels;
    ASSERT_TRUE(store_.ReadSubProjGuidSet(subs));
    ASSERT_EQ(subs.size(), 1u);
    // Of the pair "first" and "second" the second id is taken, although its row has been removed.
    EXPECT_EQ(subs.begin()->GetText(), L"second");
    ASSERT_TRUE(store_.ReadRelProjGuidSet(rels));
    // Only the number of related projects is checked here, not which ids they are.
    EXPECT_EQ(rels.size(), 3u);
    std::wstring type;
    EXPECT_EQ(store_.ReadProjType(type), L"BIM");
}

TEST_F(DataStoreLocalTest, QuotesInGuidsAndDocumentsAreStoredAsTheyAre)
{
    // Holds both kinds of quotes and a whole SQL statement. Pasted into a statement as text, it
    // would end the literal early, so the insert, the update and the read below work only if
    // values are kept apart from the SQL.
    const std::wstring id = L"a'b\"); DROP TABLE zkdb_comp;--";
    Json row = RowDoc(id, proj_, L"it's \"quoted\"");
    CreateRows(store_, KIND_COMP, 0, L"");
    ASSERT_TRUE(store_.WriteChange(ChangeOf(KIND_COMP, ROW_CREATED, {row})));
    ASSERT_TRUE(store_.WriteRows(KIND_COMP, {{ROW_CHANGED, {row}}}));
    Guid guid;
    guid.SetText(id);
    Json read;
    ASSERT_TRUE(store_.ReadRow(KIND_COMP, guid, read));
    EXPECT_EQ(read[L"name"].AsStr(), L"it's \"quoted\"");
    EXPECT_TRUE(HasTable(compPath(), "zkdb_comp"));
    ASSERT_TRUE(store_.WriteResRows({{1, {{L"/proj_x/it's.gltf", L"md5'"}}}}));
    EXPECT_TRUE(store_.RowExists(compPath(), "zkdb_res", "Path", "/proj_x/it's.gltf"));
}

// Path identifies a resource. The second write finds /p/a.gltf, stored with flag 1 and m1, and
// turns it into flag 3 and m2, while /p/b.png is new and gets inserted.
TEST_F(DataStoreLocalTest, ResourceRowsAreInsertedOnceAndThenUpdatedInPlace)
{
    CreateRows(store_, KIND_COMP, 0, L"");
    ASSERT_TRUE(store_.WriteResRows({{1, {{L"/p/a.gltf", L"m1"}}}}));
    ASSERT_TRUE(store_.WriteResRows({{3, {{L"/p/a.gltf", L"m2"}, {L"/p/b.png", L"m3"}}}}));
    ZKSmartDatabase::CZKTLDbTable db;
    ASSERT_TRUE(db.Connect(compPath(), "zkdb_res", false));
    // The fields are declared before OpenRows, and the getters below then fetch them by name.
    db.AddTableField("Flag", ZKSmartDatabase::IZKTLDbField::FIELD_INT);
    db.AddTableField("Md5", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    db.AddTableField("Path", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    ASSERT_TRUE(db.OpenRows());
    std::map<std::string, std::pair<int, std::string>> rows;
    while (db.NextRow())
        rows[db.GetStringField("Path")] = {db.GetIntField("Flag"), db.GetStringField("Md5")};
    EXPECT_EQ(rows, (std::map<std::string, std::pair<int, std::string>>{{"/p/a.gltf", {3, "m2"}},
                                                                           {"/p/b.png", {3, "m3"}}}));
}

TEST_F(DataStoreLocalTest, ProjectIdentityThatIsNoGuidGivesNoFolder)
{
    // "none" has no path characters and is refused all the same, so the rule is the form of a GUID
    // and not merely the absence of slashes.
    for (const wchar_t* name : {L"../escape", L"a/b", L"none", L""}) {
        Guid odd;
        odd.SetText(name);
        TestStoreOwner owner(nullptr, root_.wide("inner"), odd);
        CZKDBDataStore store;
        store.Init(&owner);
        EXPECT_EQ(store.StorePath(KIND_PROJ), "");
        store.CreateProjDir();
        EXPECT_FALSE(store.WriteChange(ChangeOf(KIND_PROJ, ROW_CREATED, {ProjDoc(odd)})));
        // Looks at root_ and not at "inner", so a folder made beside or above the owner's own
        // would be noticed as well.
        EXPECT_TRUE(std::filesystem::is_empty(root_.path())) << CZKTLStrTool::CvtWStrToUtf8(name);
    }
}

TEST_F(DataStoreLocalTest, ServerRowsAreStoredWithoutServerKeysAndVersion)
{
    Json row = RowDoc(L"c1", proj_, L"server");
    row[L"version"] = 7;
    for (const wchar_t* key : {L"appId", L"assignProjList", L"size", L"createById", L"createDate", L"updateById",
                               L"updateDate", L"uploadStatus"})
        row[key] = L"x";
    ASSERT_TRUE(store_.WriteServerRow(KIND_COMP, row));
    const RawRow stored = comps().at("c1");
    EXPECT_EQ(stored.ver, 7);
    EXPECT_EQ(stored.flag, FLAG_CLEAN);
    // The stored text must equal that of a row which never had these keys. The version is gone
    // from it too and lives on only in the Ver column.
    EXPECT_EQ(stored.info, utf8(RowDoc(L"c1", proj_, L"server").Serialize()));

    Json unversioned = RowDoc(L"c2", proj_, L"server");
    // A version sent as a string is not converted: the row is still stored, but with Ver 0 and not
    // 8.
    unversioned[L"version"] = L"8";
    ASSERT_TRUE(store_.WriteServerRow(KIND_COMP, unversioned));
    EXPECT_EQ(comps().at("c2").ver, 0);
    // A JSON string is no object with row fields, so there is nothing to store and the write
    // fails.
    EXPECT_FALSE(store_.WriteServerRow(KIND_COMP, Json(L"no row")));
}

// Readers and writers that meet a damaged store fail with sqlite's reason in
// the owner's last-error text.
TEST_F(DataStoreLocalTest, LocalFailuresLeaveTheirReasonWithTheOwner)
{
    CreateRows(store_, KIND_COMP, 1, L"c");
    {
        // The inner block closes the stream, so the bytes are in the file before the store reads
        // it.
        std::ofstream damaged(store_.StorePath(KIND_BIMPROP), std::ios::binary | std::ios::trunc);
        damaged << std::string(4096, 'x');
    }
    std::vector<Json> docs;
    EXPECT_FALSE(store_.ReadRowAry(KIND_BIMPROP, docs));
    EXPECT_NE(owner_.lastError.find(L"file is not a database"), std::wstring::npos) << utf8(owner_.lastError);
    // Cleared so that the next check sees the message of the write and not the one left by the
    // read.
    owner_.lastError.clear();
    EXPECT_FALSE(store_.WriteChange(ChangeOf(KIND_BIMPROP, ROW_CREATED, {RowDoc(L"p", proj_, L"prop")})));
    EXPECT_NE(owner_.lastError.find(L"file is not a database"), std::wstring::npos) << utf8(owner_.lastError);
}

// A row whose stored text is not JSON (cut, other bytes, nothing) fails the
// reads that would hand it out as an empty row, with the reason.
TEST_F(DataStoreLocalTest, ARowWhoseTextIsNotJsonFailsTheReadWithTheReason)
{
    CreateRows(store_, KIND_COMP, 3, L"c");
    // Taken once before the loop, so the first damage is half of the good text. Each round
    // overwrites the same row, which is why the message always speaks of 1 row.
    const std::string text = comps().at("c1").info;
    Guid damagedRow;
    damagedRow.SetText(L"c1");
    for (const std::string& damaged : {text.substr(0, text.size() / 2), std::string("\xff\xfe{"), std::string()}) {
        SCOPED_TRACE(damaged);
        ZKSmartDatabase::CZKTLDbTable db;
        ASSERT_TRUE(db.Connect(compPath(), "zkdb_comp", false));
        // Bound as parameters, so bytes that are no valid text reach the column unchanged.
        ASSERT_TRUE(db.Execute("UPDATE zkdb_comp SET Info = ? WHERE Guid = ?", {damaged, "c1"}));
        owner_.lastError.clear();
        std::vector<Json> docs;
        EXPECT_FALSE(store_.ReadRowAry(KIND_COMP, docs));
        // c0 and c2 are still readable, but a partial list would look complete to the caller, so
        // none is handed out.
        EXPECT_TRUE(docs.empty());
        EXPECT_NE(owner_.lastError.find(L"the text of 1 row of the table zkdb_comp is not JSON"), std::wstring::npos)
            << utf8(owner_.lastError);
        Json doc;
        EXPECT_FALSE(store_.ReadRow(KIND_COMP, damagedRow, doc));
    }
}

// WriteServerRows replaces the whole table. The old rows may only disappear together with a
// successful insert of the new ones, otherwise a bad server answer would empty the local store.
TEST_F(DataStoreLocalTest, ReplacingRowsKeepsTheOldRowsWhenAnInsertFails)
{
    ASSERT_TRUE(store_.WriteServerRows(KIND_COMP, {RowDoc(L"a", proj_, L"a"), RowDoc(L"b", proj_, L"b")}));
    EXPECT_FALSE(store_.WriteServerRows(KIND_COMP, {RowDoc(L"c", proj_, L"c"), RowDoc(L"c", proj_, L"again")}));
    EXPECT_FALSE(owner_.lastError.empty());
    const auto rows = comps();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.count("a") + rows.count("b"), 2u);
    // A valid list replaces a and b, leaving c as the only row.
    ASSERT_TRUE(store_.WriteServerRows(KIND_COMP, {RowDoc(L"c", proj_, L"c")}));
    EXPECT_EQ(comps().size(), 1u);
}

}  // namespace
}  // namespace ZKSmartDB::testing
