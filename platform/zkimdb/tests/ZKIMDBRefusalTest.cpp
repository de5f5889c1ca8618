/*
 * Checks how CZKIMDBManager answers files it must not bind, and that it holds one database at a
 * time. The helpers write a valid package with CZKIMDBWriter, the tests then spoil it through raw
 * SQL or by overwriting, cutting or swapping bytes, and a fresh manager tries to bind the result.
 * A refusal is judged by its reason text as well as by the false return. For swapped pages a bind
 * may also succeed, but then the full count of stored objects has to come back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

#include "platform/zkimdb/CZKIMDBWriter.h"
#include "platform/zkimdb/ZKIMDB.h"
#include "testing/TempDir.h"

using namespace ZKIMEXPIMP::Interface;

namespace {

void writeSmallPackage(const std::wstring& path, int components = 1)
{
    CZKIMDBWriter writer;
    ASSERT_TRUE(writer.Create(path));
    for (int i = 0; i < components; ++i) {
        // The number in the guid keeps the components apart; the unique index component_guid
        // refuses a second top-level row with the same guid.
        const std::wstring guid = L"{" + std::to_wstring(i) + L"-0000-0000-0000-000000000000}";
        ASSERT_NE(writer.AddComponent({guid, L"F1", L"A" + std::to_wstring(i), L"T", ZKIM::Product::eCompWall, 0}), 0);
    }
    ASSERT_TRUE(writer.Close());
}

void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which is how foreign.zkim comes into being; for the
    // other files it opens the package already written.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The text of a failed bind, or "bound".
std::wstring bindText(const std::wstring& path)
{
    CZKIMDBManager manager(L"", L"", L"", L"");
    std::wstring text;
    // A non-null start value that is not dereferenced. It shows whether a refused bind resets
    // project: left at 1, it would differ from nullptr while bound is false, and the check below
    // would fail.
    IZKIMRWProjectObject* project = reinterpret_cast<IZKIMRWProjectObject*>(1);
    const bool bound = manager.BoundZKIMRWProjectObject(1, path, text, project, false);
    EXPECT_EQ(bound, project != nullptr);
    return bound ? L"bound" : text;
}

TEST(CZKIMDBManager, RefusesFilesThatAreNotOurDatabaseWithTheReason)
{
    TempDir dir;
    dir.write("text.zkim", "SQLite format 3 is what this file is not");
    // SQLite itself opens a zero-length file as an empty database, so opening alone does not
    // reveal that this is no package.
    dir.write("empty.zkim", "");
    // A sound SQLite file whose application_id was not set and therefore reads 0, not
    // applicationId.
    runSql(dir.file("foreign.zkim"), "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    writeSmallPackage(dir.wide("newer.zkim"));
    // One above schemaVersion, which is 1; the expected text quotes the number found in the file.
    runSql(dir.file("newer.zkim"), "PRAGMA user_version = 2");
    writeSmallPackage(dir.wide("unversioned.zkim"));
    runSql(dir.file("unversioned.zkim"), "PRAGMA user_version = 0");
    writeSmallPackage(dir.wide("tableless.zkim"));
    // Dropping a table leaves application_id and user_version as they were, so the refusal has to
    // come from the schema. The expected text ends with sqlite's own message, which names the
    // table.
    runSql(dir.file("tableless.zkim"), "DROP TABLE install_item");
    // A folder exists under this path, yet the expected reason is the same as for a missing file.
    fs::create_directories(dir.path() / "folder.zkim");

    const struct
    {
        const char* file;
        const wchar_t* text;
    } cases[] = {
        {"missing.zkim", L"file not found"},
        {"folder.zkim", L"file not found"},
        {"text.zkim", L"not a project database"},
        {"empty.zkim", L"not a project database"},
        {"foreign.zkim", L"not a project database"},
        {"unversioned.zkim", L"not a project database"},
        {"newer.zkim", L"newer version 2"},
        {"tableless.zkim", L"damaged project database: no such table: install_item"},
    };
    for (const auto& test : cases) EXPECT_EQ(bindText(dir.wide(test.file)), test.text) << test.file;
}

TEST(CZKIMDBManager, RefusesADamagedFile)
{
    TempDir dir;
    writeSmallPackage(dir.wide("p.zkim"), 400);
    const auto size = std::filesystem::file_size(dir.path() / "p.zkim");
    // More than 16384 bytes means at least five pages, so the page picked below has index 2 or
    // higher and the first page, with the SQLite file header, stays intact.
    ASSERT_GT(size, 16384u);
    // The page header of a page in the middle (4096-byte pages): a b-tree page of the rows.
    {
        // Both in and out are needed: out alone would truncate the file instead of overwriting
        // part of it.
        std::fstream file(dir.file("p.zkim"), std::ios::in | std::ios::out | std::ios::binary);
        // The integer divisions round down to a page start. With 65536 bytes: 16 pages, middle
        // index 8, offset 32768.
        file.seekp(static_cast<std::streamoff>(size / 4096 / 2 * 4096));
        // Forty bytes cover the b-tree page header, at most 12 bytes long, and the start of the
        // cell pointers after it. 0x5A is not a valid page type, so SQLite reports the page as
        // corrupt once it reads it.
        file << std::string(40, '\x5A');
    }
    const std::wstring text = bindText(dir.wide("p.zkim"));
    // rfind with position 0 tests for the prefix; what follows it is left open.
    EXPECT_EQ(text.rfind(L"damaged project database: ", 0), 0u);

    // Now half of the pages are gone, whatever the overwritten one holds: with 16 pages the cut
    // falls at 32768, exactly where that page began. The reason may vary here, so just the refusal
    // is checked.
    std::filesystem::resize_file(dir.path() / "p.zkim", size / 2);
    EXPECT_NE(bindText(dir.wide("p.zkim")), L"bound");
}

// Templates, components with their properties and custom attributes, spread
// over some 40 pages of 4096 bytes.
void writeSpreadPackage(const std::wstring& path)
{
    CZKIMDBWriter writer;
    ASSERT_TRUE(writer.Create(path));
    // Makes the rows long enough for the tables to fill many pages, which gives the swap test many
    // pairs to try.
    const std::wstring padding(60, L'p');
    for (int t = 0; t < 20; ++t) {
        const std::int64_t id = writer.AddTemplate(L"T" + std::to_wstring(t), 0, ZKIM::Product::eCompWall);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eTemplate, id, 1, 13, {padding, L""}));
    }
    for (int c = 0; c < 120; ++c) {
        const std::wstring guid = L"{" + std::to_wstring(c) + L"-0000-0000-0000-000000000000}";
        const std::int64_t id =
            writer.AddComponent({guid, L"F1", L"A" + std::to_wstring(c), L"T" + std::to_wstring(c % 20),
                                 ZKIM::Product::eCompWall, 0});
        ASSERT_NE(id, 0);
        for (std::uint32_t prop = 0; prop < 3; ++prop)
            ASSERT_TRUE(writer.AddProductProperty(EZKIMOwner::eComponent, id, 1, prop, {padding, L"m"}));
        ASSERT_TRUE(writer.AddCustomAttribute(EZKIMOwner::eComponent, id, {{0, L"颜色"}, {1, padding}}));
    }
    ASSERT_TRUE(writer.Close());
}

// What a bound package hands out: templates, their properties, components,
// their properties and custom attributes.
std::size_t readEverything(const std::wstring& path, std::wstring& text)
{
    // Returns 0 with the reason in text when the bind is refused. A Load that fails is not
    // reported by itself; it lowers the count, which the caller notices by comparing with the full
    // total.
    CZKIMDBManager manager(L"", L"", L"", L"");
    IZKIMRWProjectObject* project = nullptr;
    if (!manager.BoundZKIMRWProjectObject(1, path, text, project, false)) return 0;
    std::size_t read = 0;
    IZKIMTemplateCollection* templates = project->GetTemplateCollection(true);
    if (templates->Load({0}))
        for (const auto& entry : templates->GetTemplateMap())
            read += 1 + entry.second->GetPropertyProvider(true)->GetProductProperties(1).size();
    IZKIMComponentCollection* components = project->GetComponentCollection(true);
    if (components->Load({0}))
        for (const auto& entry : components->GetComponentMap()) {
            IZKIMPropertyProvider* props = entry.second->GetPropertyProvider(true);
            read += 1 + props->GetProductProperties(1).size() + props->GetCustomAttributes().size();
        }
    project->Release();
    manager.ReleaseDBMemory();
    return read;
}

// Each pair of pages swapped, as the damage that page checks alone let
// through: the bind refuses the file or everything reads as written.
TEST(CZKIMDBManager, AFileWithPagesSwappedIsRefusedOrReadWhole)
{
    TempDir dir;
    writeSpreadPackage(dir.wide("p.zkim"));
    std::wstring text;
    const std::size_t whole = readEverything(dir.wide("p.zkim"), text);
    // A template counts 2, itself and one property; a component counts 5, itself, three properties
    // and one custom attribute. That makes 40 + 600 = 640.
    ASSERT_EQ(whole, 20u * 2 + 120u * 5) << std::string(text.begin(), text.end());
    std::string bytes;
    {
        std::ifstream in(dir.file("p.zkim"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr std::size_t page = 4096;
    const std::size_t pages = bytes.size() / page;
    ASSERT_GT(pages, 20u);
    int refused = 0;
    // Index 0 is left out because that page holds the file header. Starting b above a tries each
    // pair once: 40 pages would give 39 * 38 / 2 = 741 files.
    for (std::size_t a = 1; a < pages; ++a) {
        for (std::size_t b = a + 1; b < pages; ++b) {
            // A fresh copy per pair, so that a file holds one swap and damage does not add up.
            std::string swapped = bytes;
            // For a = 1 and b = 2, bytes 4096 to 8191 change places with bytes 8192 to 12287. Both
            // pages stay well formed in themselves; they just sit under the wrong page number.
            std::swap_ranges(swapped.begin() + long(a * page), swapped.begin() + long((a + 1) * page),
                             swapped.begin() + long(b * page));
            dir.write("swapped.zkim", swapped);
            const std::size_t read = readEverything(dir.wide("swapped.zkim"), text);
            if (read == 0) {
                ++refused;
                EXPECT_EQ(text.rfind(L"damaged project database: ", 0), 0u) << a << ", " << b;
            } else {
                // A count between 0 and the total is the outcome this test exists for: a bind that
                // succeeds but silently loses rows.
                EXPECT_EQ(read, whole) << "pages " << a << " and " << b << " swapped read as success";
            }
        }
    }
    // Without a single refusal the loop would have proved nothing about detecting damage.
    EXPECT_GT(refused, 0);
}

TEST(CZKIMDBManager, BindsOnceUntilReleased)
{
    TempDir dir;
    writeSmallPackage(dir.wide("a.zkim"));
    CZKIMDBManager manager(L"", L"", L"", L"");
    EXPECT_FALSE(manager.UpgradeDatabase()) << "nothing bound";
    EXPECT_EQ(manager.GetBoundZKIMRWProjectObjectPtr(), nullptr);
    std::wstring text;
    IZKIMRWProjectObject* project = nullptr;
    ASSERT_TRUE(manager.BoundZKIMRWProjectObject(2, dir.wide("a.zkim"), text, project, true));
    IZKIMRWProjectObject* second = nullptr;
    // The same path is refused as well: the limit is one bind per manager, whichever file is asked
    // for.
    EXPECT_FALSE(manager.BoundZKIMRWProjectObject(2, dir.wide("a.zkim"), text, second, true));
    EXPECT_EQ(text, L"a database is already bound");
    EXPECT_EQ(second, nullptr);
    // The refused second bind must leave the first project in place.
    EXPECT_EQ(manager.GetBoundZKIMRWProjectObjectPtr(), project);
    // Ends the binding without a Release of the project before it; project is not used after this
    // call, and the next bind fills second instead.
    manager.ReleaseDBMemory();
    EXPECT_FALSE(manager.UpgradeDatabase());
    EXPECT_TRUE(manager.BoundZKIMRWProjectObject(2, dir.wide("a.zkim"), text, second, false));
}

TEST(CZKIMDBManager, AcceptsBackslashPaths)
{
    TempDir dir;
    fs::create_directories(dir.path() / "sub");
    writeSmallPackage(dir.wide("sub/a.zkim"));
    std::wstring path = dir.wide("sub/a.zkim");
    // The whole path changes, temporary folder included, so no forward slash is left to help in
    // finding the file.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    EXPECT_EQ(bindText(path), L"bound");
}

}  // namespace
