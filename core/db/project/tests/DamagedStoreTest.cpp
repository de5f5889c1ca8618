// Projects whose store files on disk are damaged are refused with the reason
// instead of opening as smaller projects.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/db/base/IZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "platform/format/SZKFTGuid.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/StoreDamage.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
namespace fs = std::filesystem;
using Json = ZKSmartTool::CZKTLJson;

// Every test starts from a closed project with two intact store files, whose paths are in paths.
// The tests damage the files on disk and open the project again.
class DamagedStore : public ::testing::Test {
protected:
    // A saved project of 40 components, each with BIM properties.
    void SetUp() override {
        mgr.SetUpdateOnOpen(false);
        auto* proj = static_cast<CZKDBProj*>(
            mgr.CreateProj(guid, L"north", L"CIM",
                           ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), root.wide()));
        ASSERT_NE(proj, nullptr);
        SZKDBChangeSet props;
        // The long names and property texts make both files grow to several pages, which the
        // damage to the middle and last page depends on.
        for (int i = 0; i < 40; ++i) {
            IZKDBComp* comp = mgr.CreateComp(proj);
            comp->SetName(L"wall " + std::wstring(200, L'w') + std::to_wstring(i));
            Json row;
            row[L"id"] = comp->GetGuid().GetText();
            row[L"properties"] = std::wstring(300, L'p');
            // The property rows go into a change set of their own and are written straight to the
            // data store below, not through the components.
            props.bimPropRows[ROW_CREATED].push_back(row);
        }
        ASSERT_TRUE(mgr.SaveChange()) << fake::Narrow(mgr.GetLastError());
        ASSERT_TRUE(proj->GetDataStore()->WriteChange(props)) << fake::Narrow(mgr.GetLastError());
        // The paths are taken while the project is open, since proj must not be used once it is
        // closed.
        for (const int kind : {KIND_PROJ, KIND_BIMPROP})
            paths.push_back(proj->GetDataStore()->StorePath(kind));
        // Closed so that the next OpenProj has to read the files and cannot hand back the open
        // project.
        ASSERT_TRUE(mgr.CloseProj(guid));
    }

    // TempDir reads and writes by paths relative to its root, while the store gives full ones.
    std::string relative(const std::string& path) const { return fs::relative(path, root.path()).string(); }

    TempDir root{"zkdb-damaged"};
    ZKSmartFormat::SZKFTGuid guid = fake::TestGuid(7);
    CZKDBProjMgr mgr;
    std::vector<std::string> paths;
};

// Each damage is made from the intact bytes, so damages do not add up, and one file is damaged at
// a time. The error must name that file, which tells the two stores apart.
TEST_F(DamagedStore, EachDamageOfEitherFileIsRefusedWithTheFileNamed) {
    using Damage = std::function<std::string(const std::string&, std::size_t page)>;
    // The cuts give a file of no bytes, one shorter than a page, one of a single whole page and
    // one of half its length. The flips keep the length and change bytes in place.
    const std::pair<const char*, Damage> damages[] = {
        {"cut at 0", [](const std::string&, std::size_t) { return std::string(); }},
        {"cut at 100 bytes", [](const std::string& b, std::size_t) { return b.substr(0, 100); }},
        {"cut at one page", [](const std::string& b, std::size_t page) { return b.substr(0, page); }},
        {"cut in half", [](const std::string& b, std::size_t) { return b.substr(0, b.size() / 2); }},
        {"header flipped", [](const std::string& b, std::size_t) { return fake::Flipped(b, 0, 16); }},
        {"page size flipped", [](const std::string& b, std::size_t) { return fake::Flipped(b, 16, 2); }},
        {"middle page flipped",
         [](const std::string& b, std::size_t page) {
             // Whole-number division finds the start of the middle page: with 9 pages of 4096
             // bytes, 9 / 2 = 4, and 4 * 4096 = 16384. Multiplying first would not land on a page
             // boundary.
             return fake::Flipped(b, b.size() / page / 2 * page, page);
         }},
        {"last page flipped",
         [](const std::string& b, std::size_t page) { return fake::Flipped(b, b.size() - page, page); }},
    };
    for (const std::string& path : paths) {
        const std::string bytes = root.read(relative(path));
        const std::size_t page = fake::PageSizeOf(bytes);
        // With at least four pages the middle one is neither the first nor the last: for four
        // pages it is the third. Fewer would let two damages hit the same page.
        ASSERT_GE(bytes.size() / page, 4u) << path;
        const std::string name = fs::path(path).filename().string();
        for (const auto& [label, damage] : damages) {
            SCOPED_TRACE(name + ": " + label);
            root.write(relative(path), damage(bytes, page));
            EXPECT_EQ(mgr.OpenProj(guid, root.wide()), nullptr);
            const std::string error = fake::Narrow(mgr.GetLastError());
            EXPECT_NE(error.find(name + " is damaged"), std::string::npos) << error;
        }
        // Put back before the next file is damaged, or the error could name this one instead.
        root.write(relative(path), bytes);
    }
    // The same manager opens the restored project after all those refusals, so a failed opening
    // must leave nothing behind that blocks a later one. The 40 rows show that the store is
    // complete.
    auto* intact = static_cast<CZKDBProj*>(mgr.OpenProj(guid, root.wide()));
    ASSERT_NE(intact, nullptr) << fake::Narrow(mgr.GetLastError());
    std::vector<Json> props;
    EXPECT_TRUE(intact->GetDataStore()->ReadRowAry(KIND_BIMPROP, props));
    EXPECT_EQ(props.size(), 40u);
}

}  // namespace
