/*
 * Checks the static helpers of CZKTLStrTool for UTF-8 conversion, text editing, unique names,
 * paths and MD5. Many tests walk a table of inputs and expected results; some helpers return a new
 * value, others edit their first argument in place. The UTF-8 conversions also serve the path and
 * digest tests, so a fault there shows up in several places. The thread tests let each thread fill
 * its own vector, join, and then pour the names into a set whose size reveals duplicates.
 */
#include "core/tool/util/CZKTLStrTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "testing/TempDir.h"

namespace {

// Holds std::string so that an input can contain a NUL. A plain literal stops at its first NUL,
// which is why the "a\0b" row passes the length 3.
struct Utf8DecodeCase
{
    std::string bytes;
    std::wstring expected;
};

// One ill-formed sequence empties the whole result, not just its own part: "x" followed by a
// truncated sequence gives L"" and loses the valid "x". A real NUL ends the text instead, so
// "a\0b" gives "a", and a byte order mark is kept as U+FEFF. Code points above U+FFFF are expected
// in one wchar_t, which needs a 32-bit wchar_t.
TEST(CZKTLStrToolUtf8, DecodesWellFormedAndRejectsIllFormedSequences)
{
    const Utf8DecodeCase cases[] = {
        {"", L""},
        {"\xC0\x80", L""},                  // overlong NUL
        {"\xED\xA0\x80", L""},              // encoded surrogate
        {"\xF4\x90\x80\x80", L""},          // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", L""},      // five-byte form
        {"x\xE4\xB8", L""},                 // truncated sequence
        {"\xE0\x9F\xBF", L""},              // overlong three-byte form
        {"a\x80", L""},                     // stray continuation byte
        {"\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        {std::string("a\0b", 3), L"a"},
        {"\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
        {"\xEF\xBB\xBF" "a", L"\uFEFFa"},
        {"\xF4\x8F\xBF\xBF", std::wstring(1, wchar_t(0x10FFFF))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZKTLStrTool::CvtUtf8ToWStr(c.bytes), c.expected) << "input of " << c.bytes.size() << " bytes";
}

// A surrogate pair is joined before encoding: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600, the same four bytes as the single wchar_t. A lone surrogate is still written as three
// bytes, which the decoder rejects, so such text does not survive a round trip. Values past
// U+10FFFF become U+FFFD, and a NUL ends the text.
TEST(CZKTLStrToolUtf8, EncodesEveryCodePoint)
{
    const struct
    {
        std::wstring text;
        std::string expected;
    } cases[] = {
        {L"", ""},
        {std::wstring(1, wchar_t(0xD800)), "\xED\xA0\x80"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},
        {std::wstring(L"a\0b", 3), "a"},
        {L"\u00E9\u4E2D", "\xC3\xA9\xE4\xB8\xAD"},
        {std::wstring(1, wchar_t(0x110000)), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZKTLStrTool::CvtWStrToUtf8(c.text), c.expected);
}

// The Ansi functions use UTF-8 as their narrow encoding, so E4 B8 AD becomes one wide character
// and the narrow-to-narrow conversions return the same bytes.
TEST(CZKTLStrToolUtf8, AnsiIsUtf8)
{
    const std::string utf8 = "\xE4\xB8\xAD/a";
    EXPECT_EQ(CZKTLStrTool::CvtAnsiToWStr(utf8), L"\u4E2D/a");
    EXPECT_EQ(CZKTLStrTool::CvtWStrToAnsi(L"\u4E2D/a"), utf8);
    EXPECT_EQ(CZKTLStrTool::CvtUtf8ToAnsi(utf8), utf8);
    EXPECT_EQ(CZKTLStrTool::CvtAnsiToUtf8(utf8), utf8);
}

// The search must go on behind the inserted text. Replacing "a" by "aa" in "aXa" gives "aaXaa"; a
// search that restarted at the insertion would find a new "a" each time and not end.
TEST(CZKTLStrToolText, ReplacesWithoutRescanningInsertedText)
{
    std::wstring text = L"aXa";
    CZKTLStrTool::ReplaceStr(text, L"a", L"aa");
    EXPECT_EQ(text, L"aaXaa");
    std::string narrow = "one two one";
    CZKTLStrTool::ReplaceStr(narrow, "one", "");
    EXPECT_EQ(narrow, " two ");
    // An empty search text matches nowhere and leaves the string as it is.
    CZKTLStrTool::ReplaceStr(narrow, "", "x");
    EXPECT_EQ(narrow, " two ");
}

TEST(CZKTLStrToolText, MapsCaseOfSingleByteCharactersOnly)
{
    std::wstring text = L"AbC\u00C9\u4E2D";
    CZKTLStrTool::MakeLower(text);
    EXPECT_EQ(text.substr(0, 3), L"abc");
    EXPECT_EQ(text[4], wchar_t(0x4E2D));
    std::string narrow = "aBc1";
    CZKTLStrTool::MakeUpper(narrow);
    EXPECT_EQ(narrow, "ABC1");
}

// The second argument is a set of characters, not a prefix or suffix: the leading space, tab,
// space is removed in full although the set lists each character once. Inner spaces stay, a string
// made up only of set characters becomes empty, and an empty set trims nothing.
TEST(CZKTLStrToolText, TrimsRunsOfSetCharacters)
{
    std::wstring text = L" \t x y \t ";
    CZKTLStrTool::TrimLeftStr(text, L" \t");
    EXPECT_EQ(text, L"x y \t ");
    CZKTLStrTool::TrimRightStr(text, L" \t");
    EXPECT_EQ(text, L"x y");
    std::string all = "aaa";
    CZKTLStrTool::TrimRightStr(all, "a");
    EXPECT_EQ(all, "");
    std::string unchanged = " a ";
    CZKTLStrTool::TrimLeftStr(unchanged, "");
    EXPECT_EQ(unchanged, " a ");
}

// In a wide format %s takes a wide string and %S a narrow one. Standard C reads %s as narrow even
// in wide formats, so passing the format unchanged to its wide printf functions would misread
// these arguments.
TEST(CZKTLStrToolText, FormatsWideTextWithWideStringArguments)
{
    std::wstring wide;
    // %5.2f pads 3.14 to five characters, hence the two spaces after "narrow".
    CZKTLStrTool::FormatStr(wide, L"%s=%d %c %S %5.2f%%", L"\u4E2Dkey", 42, L'z', "narrow", 3.14159);
    EXPECT_EQ(wide, L"\u4E2Dkey=42 z narrow  3.14%");
    CZKTLStrTool::FormatStr(wide, L"%ls|%-4s|", L"a", L"b");
    EXPECT_EQ(wide, L"a|b   |");
    // A null format clears the target, which still holds the previous result here.
    CZKTLStrTool::FormatStr(wide, nullptr);
    EXPECT_EQ(wide, L"");
    CZKTLStrTool::FormatStr(wide, L"%s", L"");
    EXPECT_EQ(wide, L"");

    std::string narrow = "old";
    CZKTLStrTool::FormatStr(narrow, "%s-%03d", "n", 7);
    EXPECT_EQ(narrow, "n-007");
    // A result of 5000 characters must come back whole, so output cannot be capped by a small
    // fixed buffer.
    const std::string longText(5000, 'q');
    CZKTLStrTool::FormatStr(narrow, "%s", longText.c_str());
    EXPECT_EQ(narrow, longText);
}

// Asking LeftStr for 5 characters of "abc" gives the whole string, and a count of 0 gives an empty
// one.
TEST(CZKTLStrToolText, LeftAndRightClampToLength)
{
    EXPECT_EQ(CZKTLStrTool::LeftStr(std::wstring(L"abc"), 5), L"abc");
    EXPECT_EQ(CZKTLStrTool::LeftStr(std::string("abc"), 2), "ab");
    EXPECT_EQ(CZKTLStrTool::RightStr(std::wstring(L"abc"), 3), L"abc");
    EXPECT_EQ(CZKTLStrTool::RightStr(std::wstring(L"abc"), 2), L"bc");
    EXPECT_EQ(CZKTLStrTool::RightStr(std::string("abc"), 0), "");
}

// Empty parts between separators are kept. A trailing one-character separator adds no empty part,
// so "a,,b," gives three parts and "," gives one, while the trailing "||" does add one.
TEST(CZKTLStrToolText, SplitsAndJoins)
{
    const struct
    {
        std::wstring text;
        std::wstring separator;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"a,b", L",", {L"a", L"b"}},
        {L"a,,b,", L",", {L"a", L"", L"b"}},
        {L",", L",", {L""}},
        {L"a||b||", L"||", {L"a", L"b", L""}},
        {L"abc", L",", {L"abc"}},
    };
    for (const auto& c : cases) {
        // Starting with an element in the vector shows that splitting appends and does not clear.
        std::vector<std::wstring> parts{L"kept"};
        EXPECT_TRUE(CZKTLStrTool::SplitStrToStrAry(c.text, parts, c.separator));
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << CZKTLStrTool::CvtWStrToUtf8(c.text);
    }
    std::vector<std::string> none;
    // Empty text counts as failure and adds no part.
    EXPECT_FALSE(CZKTLStrTool::SplitStrToStrAry(std::string(), none, std::string(",")));
    EXPECT_TRUE(none.empty());

    std::wstring joined = L"old";
    // Joining overwrites the target and skips empty elements, so it does not undo a split that
    // produced empty parts.
    EXPECT_TRUE(CZKTLStrTool::MakeStrAryToStr({L"", L"a", L"", L"b"}, joined, L","));
    EXPECT_EQ(joined, L"a,b");
    std::string empty = "old";
    // An empty list is still a success, and the old target text is cleared.
    EXPECT_TRUE(CZKTLStrTool::MakeStrAryToStr(std::vector<std::string>{}, empty, ","));
    EXPECT_EQ(empty, "");
}

// The empty prefix matches, and a prefix longer than the text does not.
TEST(CZKTLStrToolText, PrefixIsExactAndCaseSensitive)
{
    EXPECT_TRUE(CZKTLStrTool::IsPrefixStr(std::wstring(L"abc"), std::wstring()));
    EXPECT_TRUE(CZKTLStrTool::IsPrefixStr(std::wstring(L"abc"), std::wstring(L"ab")));
    EXPECT_FALSE(CZKTLStrTool::IsPrefixStr(std::wstring(L"abc"), std::wstring(L"AB")));
    EXPECT_FALSE(CZKTLStrTool::IsPrefixStr(std::string("ab"), std::string("abc")));
}

// The narrow and wide functions draw on one counter, so two calls in a row differ by exactly 1. No
// other call may come between them. substr(6) skips the six characters of "torve_".
TEST(CZKTLStrToolNames, UniqueNamesCountUpAcrossThreads)
{
    const std::string first = CZKTLStrTool::GetUniName();
    const std::wstring second = CZKTLStrTool::GetUniWName();
    ASSERT_EQ(first.rfind("torve_", 0), 0u);
    EXPECT_EQ(std::stoi(CZKTLStrTool::CvtWStrToUtf8(second).substr(6)), std::stoi(first.substr(6)) + 1);

    // Sized before the threads start, so the references they hold stay valid and no lock is
    // needed. Four threads with 500 names each must give 2000 distinct entries.
    std::vector<std::vector<std::string>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& names : perThread)
        threads.emplace_back([&names] {
            for (int i = 0; i < 500; ++i)
                names.push_back(CZKTLStrTool::GetUniName());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> all;
    for (const auto& names : perThread)
        all.insert(names.begin(), names.end());
    EXPECT_EQ(all.size(), 2000u);
}

// The form is 8-4-4-4-12: 32 hex digits plus hyphens at 8, 13, 18 and 23 make 36 characters. The
// length is asserted first because the loop and its positions depend on it.
TEST(CZKTLStrToolNames, GuidsAreCanonicalLowerCaseAndDistinct)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 200; ++i) {
        const std::wstring guid = CZKTLStrTool::GetNewWGuid();
        ASSERT_EQ(guid.size(), 36u);
        for (std::size_t k = 0; k < guid.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(guid[k], L'-');
            else
                EXPECT_TRUE((guid[k] >= L'0' && guid[k] <= L'9') || (guid[k] >= L'a' && guid[k] <= L'f'));
        }
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(CZKTLStrTool::GetNewGuid().size(), 36u);
}

// Each thread draws from its own generator: the threads' sequences must not meet.
TEST(CZKTLStrToolNames, GuidsOfManyThreadsAreDistinctVersion4)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::vector<std::wstring>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(CZKTLStrTool::GetNewWGuid());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::wstring> seen;
    for (const auto& guids : made)
        for (const std::wstring& guid : guids) {
            // Character 14 is the version digit. Character 19 carries the variant in its top two
            // bits, which must be 10, leaving 8, 9, a or b.
            EXPECT_EQ(guid[14], L'4');
            EXPECT_NE(std::wstring(L"89ab").find(guid[19]), std::wstring::npos);
            seen.insert(guid);
        }
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kEach));
}

TEST(CZKTLStrToolPaths, NormalisesAndEditsSeparators)
{
    std::wstring path = L"C:\\Data\\Tiles/A.b3dm";
    CZKTLStrTool::NormalizePath(path);
    EXPECT_EQ(path, L"c:/data/tiles/a.b3dm");

    // Either kind of slash counts as an existing end separator. An empty path stays empty, as
    // adding a slash would turn it into the root. Removal takes one separator only, so "c:/a//"
    // becomes "c:/a/".
    const struct
    {
        std::string in;
        std::string added;
        std::string removed;
    } cases[] = {
        {"", "", ""},
        {"c:/a", "c:/a/", "c:/a"},
        {"c:\\a\\", "c:\\a\\", "c:\\a"},
        {"c:/a//", "c:/a//", "c:/a/"},
    };
    for (const auto& c : cases) {
        std::string added = c.in;
        CZKTLStrTool::AddEndExDir(added);
        EXPECT_EQ(added, c.added);
        std::string removed = c.in;
        CZKTLStrTool::RemoveEndExDir(removed);
        EXPECT_EQ(removed, c.removed);
    }
}

// Both paths are normalised before they are compared, so the result is in lower case even where
// the input was not. The base must stand at the start: "c:/x" inside "d:/c:/x/y" does not count
// and gives an empty string.
TEST(CZKTLStrToolPaths, DataRelativePathNeedsTheBaseAsPrefix)
{
    EXPECT_EQ(CZKTLStrTool::GetDataRelPath(L"D:\\Data\\", L"d:/data/Tiles/a.b3dm"), L"tiles/a.b3dm");
    EXPECT_EQ(CZKTLStrTool::GetDataRelPath(L"c:/x", L"d:/c:/x/y"), L"");
    EXPECT_EQ(CZKTLStrTool::GetDataRelPath(L"/other", L"/data/a"), L"");
}

// Each leading "../" removes one directory from the base, so "../../a" on "/r/s/t" gives "/r/a". A
// base without a separator has nothing to remove and stays: "../a" on "data" gives "data/a". "./"
// and a leading space are dropped, and an empty relative path gives the base with a slash.
TEST(CZKTLStrToolPaths, ResolvesRelativePaths)
{
    const struct
    {
        std::wstring rel;
        std::wstring base;
        std::wstring expected;
    } cases[] = {
        {L"a/b.png", L"c:/m", L"c:/m/a/b.png"},
        {L"../t/x.json", L"c:/m/tiles", L"c:/m/t/x.json"},
        {L"./../x", L"c:/m/a", L"c:/m/x"},
        {L" /x", L"c:/m", L"c:/m/x"},
        {L"../a", L"data", L"data/a"},
        {L"../a", L"", L"/a"},
        {L"", L"c:/m", L"c:/m/"},
        {L"../../a", L"/r/s/t", L"/r/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZKTLStrTool::TriRelPath(c.rel, c.base), c.expected) << CZKTLStrTool::CvtWStrToUtf8(c.rel);
}

TEST(CZKTLStrToolPaths, AbsolutePathResolvesDots)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(CZKTLStrTool::GetAbsPath(std::string("a\\..\\b/./c")), cwd + "/b/c");
    EXPECT_EQ(CZKTLStrTool::GetAbsPath(std::wstring(L"/x/y/../z")), L"/x/z");
    // 5001 characters exceed the usual Linux path limit of 4096; the result is empty, not a
    // shortened path.
    EXPECT_EQ(CZKTLStrTool::GetAbsPath("/" + std::string(5000, 'a')), "");
}

// The 62-character text leaves no room for the padding in its 64-byte block, and the 80-character
// text fills more than one, so block handling is covered too. CalcStringMd5 must hash the narrow
// form of the text, since hashing wchar_t units would give other digests.
TEST(CZKTLStrToolDigest, Md5MatchesRfc1321Vectors)
{
    const struct
    {
        std::string text;
        std::wstring digest;
    } cases[] = {
        {"", L"d41d8cd98f00b204e9800998ecf8427e"},
        {"a", L"0cc175b9c0f1b6a831c399e269772661"},
        {"abc", L"900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", L"f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", L"c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", L"d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CZKTLStrTool::CalcBytesMd5(c.text.data(), unsigned(c.text.size())), c.digest);
        EXPECT_EQ(CZKTLStrTool::CalcStringMd5(CZKTLStrTool::CvtUtf8ToWStr(c.text)), c.digest);
    }
}

TEST(CZKTLStrToolDigest, FileDigestAndLength)
{
    const TempDir dir("strtool");
    const auto empty = dir.path() / "empty.bin";
    const auto data = dir.path() / "data.bin";
    std::ofstream(empty).close();
    // Since 7 is odd, i * 7 cut to a byte runs through the 256 byte values, NUL and line ends
    // included, before it repeats.
    std::string content(3000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    // The temporary stream is destroyed at the end of this statement, which flushes the file
    // before it is read below.
    std::ofstream(data, std::ios::binary) << content;

    const std::wstring emptyPath = CZKTLStrTool::CvtUtf8ToWStr(empty.string());
    std::wstring dataPath = CZKTLStrTool::CvtUtf8ToWStr(data.string());
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(emptyPath), L"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(dataPath), CZKTLStrTool::CalcBytesMd5(content.data(), 3000));
    EXPECT_EQ(CZKTLStrTool::CalcFileLength(dataPath), 3000);
    EXPECT_EQ(CZKTLStrTool::CalcFileLength(emptyPath), 0);

    // A missing file stays distinct from an empty one: no digest and -1, against the digest of no
    // bytes and 0.
    const std::wstring missing = CZKTLStrTool::CvtUtf8ToWStr(dir.file("missing"));
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(missing), L"");
    EXPECT_EQ(CZKTLStrTool::CalcFileLength(missing), -1);
}

}  // namespace
