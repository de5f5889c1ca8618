// Saves killed at every change of a store file, and reads of store files
// with pages swapped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/tests/StoreTestSupport.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/KillingVfs.h"
#include "testing/db/StoreDamage.h"
#include "testing/db/TestStoreOwner.h"

namespace ZKSmartDB::testing {
namespace {

namespace fs = std::filesystem;

// Rows "<prefix><first>" ... "<prefix><end - 1>" with a text that spreads them over pages.
std::vector<Json> rowDocs(const Guid& proj, const std::wstring& prefix, int first, int end) {
    std::vector<Json> docs;
    for (int i = first; i < end; ++i) {
        docs.push_back(RowDoc(prefix + std::to_wstring(i), proj, L"row " + std::to_wstring(i)));
        // The text grows with the index, from 300 characters for row 0 to 1860 for row 39, so rows
        // differ in size as well as in content.
        docs.back()[L"text"] = std::wstring(300 + 40 * i, L'p');
    }
    return docs;
}

// Counts what a reader sees through a newly made store. The owner is copied, so an error text from
// this read does not end up in the caller's owner.
std::size_t liveRows(const TestStoreOwner& owner, int kind) {
    CZKDBDataStore store;
    auto copy = owner;
    store.Init(&copy);
    std::vector<Json> docs;
    EXPECT_TRUE(store.ReadRowAry(kind, docs)) << CZKTLStrTool::CvtWStrToUtf8(copy.lastError);
    return docs.size();
}

// The super-journals in the folder.
int superJournals(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().find(".db3-mj") != std::string::npos ? 1 : 0;
    return count;
}

class StoreDamage : public ::testing::Test {
protected:
    void SetUp() override { store_.Init(&owner_); }

    // The project row with rows of the kinds in both store files.
    void writeOldState(int rows) {
        // Both kinds go into one change set, so the write spans projdata.db3 and bimpropdata.db3
        // in a single save.
        SZKDBChangeSet change;
        change.projRows[ROW_CREATED] = {ProjDoc(proj_)};
        change.compRows[ROW_CREATED] = rowDocs(proj_, L"comp-", 0, rows);
        change.bimPropRows[ROW_CREATED] = rowDocs(proj_, L"prop-", 0, rows);
        ASSERT_TRUE(store_.WriteChange(change)) << CZKTLStrTool::CvtWStrToUtf8(owner_.lastError);
    }
    fs::path folder() const { return fs::path(store_.StorePath(KIND_PROJ)).parent_path(); }

    TempDir root_{"zk_store_damage"};
    Guid proj_ = NewGuid();
    TestStoreOwner owner_{nullptr, root_.wide(), proj_};
    CZKDBDataStore store_;
};

TEST_F(StoreDamage, ASaveKilledAtAnyChangeOfAFileLeavesBothFilesOldOrBothNew) {
    writeOldState(2);
    const fs::path saved = root_.path() / "saved";
    // Kept outside the project folder, because that folder is deleted and refilled from this copy
    // before each kill.
    fs::copy(folder(), saved);
    SZKDBChangeSet change;
    change.compRows[ROW_CREATED] = rowDocs(proj_, L"comp-", 2, 5);
    change.bimPropRows[ROW_CREATED] = rowDocs(proj_, L"prop-", 2, 5);
    change.compRows[ROW_REMOVED] = rowDocs(proj_, L"comp-", 0, 1);

    bool completed = false;
    int leftBehind = 0;
    // Each round lets the save get one file change further. The loop ends with the first save that
    // runs to its end, and 400 only stops it if that never happens.
    for (int changes = 0; !completed && changes < 400; ++changes) {
        SCOPED_TRACE("killed before file change " + std::to_string(changes));
        fs::remove_all(folder());
        fs::copy(saved, folder());
        // The save runs in a child process, so the kill and the file hook stay out of the test
        // process. The child leaves through _exit, which skips destructors: otherwise its copy of
        // root_ would delete the folder the parent still needs.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillBeforeFileChange(changes);
            CZKDBDataStore store;
            store.Init(&owner_);
            ::_exit(store.WriteChange(change) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A kill also shows up as a normal exit, with a status other than 0 (saved) and 1 (the
        // save returned false).
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 1) << "the save failed without a kill";
        completed = WEXITSTATUS(status) == 0;
        // Opened as a project opens it, the folder keeps no super-journal.
        leftBehind += superJournals(folder()) > 0 ? 1 : 0;
        {
            TestStoreOwner owner = owner_;
            CZKDBDataStore opened;
            opened.Init(&owner);
            // The check has to come before the removal. SQLite rolls back a journal that names a
            // super-journal only while that super-journal exists, so deleting it too early could
            // leave one file new and the other old.
            EXPECT_TRUE(opened.CheckLocalFiles()) << CZKTLStrTool::CvtWStrToUtf8(owner.lastError);
            opened.RemoveStaleSuperJournals();
        }
        EXPECT_EQ(superJournals(folder()), 0);
        // Old: two of each; new: four components (one of five removed) and five properties.
        const std::size_t comps = liveRows(owner_, KIND_COMP);
        const std::size_t props = liveRows(owner_, KIND_BIMPROP);
        // A mix such as 4 components and 2 properties means that only one file took the change.
        EXPECT_TRUE((comps == 2 && props == 2) || (comps == 4 && props == 5))
            << comps << " components, " << props << " properties";
        if (completed) EXPECT_EQ(props, 5u);
    }
    EXPECT_TRUE(completed);
    // Super-journals appear only while a commit spans several files. Without this check the test
    // could pass without ever having hit that stretch.
    EXPECT_GT(leftBehind, 0) << "no kill left a super-journal";
}

TEST_F(StoreDamage, AReadOfAFileWithTwoPagesSwappedFailsWithTheReasonOrGivesEveryRow) {
    constexpr int rows = 40;
    writeOldState(rows);
    for (const int kind : {KIND_BIMPROP, KIND_COMP}) {
        const std::string path = store_.StorePath(kind);
        const std::string bytes = root_.read(fs::relative(path, root_.path()).string());
        const std::size_t pages = bytes.size() / PageSizeOf(bytes);
        // 40 rows carry 43,200 characters of filler, which should fill enough pages for the swaps
        // to hit table content.
        ASSERT_GT(pages, 8u);
        int refused = 0;
        // Tries each pair once, leaving out index 0. With 10 pages that makes 36 pairs.
        for (std::size_t a = 1; a < pages; ++a) {
            for (std::size_t b = a + 1; b < pages; ++b) {
                SCOPED_TRACE("kind " + std::to_string(kind) + ", pages " + std::to_string(a) + " and " +
                             std::to_string(b));
                // Built from the intact bytes each time, so swaps do not add up from round to
                // round.
                root_.write(fs::relative(path, root_.path()).string(), PagesSwapped(bytes, a, b));
                TestStoreOwner owner = owner_;
                CZKDBDataStore store;
                store.Init(&owner);
                std::vector<Json> docs;
                // A swap may miss what this read needs, so success is allowed, but only with all
                // 40 rows. A shorter list would be silent data loss.
                if (store.ReadRowAry(kind, docs)) {
                    EXPECT_EQ(docs.size(), std::size_t(rows));
                    continue;
                }
                ++refused;
                EXPECT_NE(owner.lastError.find(L"is damaged"), std::wstring::npos)
                    << CZKTLStrTool::CvtWStrToUtf8(owner.lastError);
            }
        }
        // Guards against swaps that have no effect, with which the loop would prove nothing.
        EXPECT_GT(refused, 0);
        root_.write(fs::relative(path, root_.path()).string(), bytes);
    }
}

}  // namespace
}  // namespace ZKSmartDB::testing
