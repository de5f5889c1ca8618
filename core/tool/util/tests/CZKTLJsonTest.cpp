/*
 * Checks the JSON wrapper from element access to text and file conversion. A CZKTLJson either owns
 * its value or is a handle into another one, and many tests tell the two apart by writing through
 * one object and reading the other. Access that does not fit the type gives a detached value and
 * no error, and typed reads fall back to zero, false or empty text. Parsing reports failure by
 * leaving its target unchanged, so those tests fill the target first.
 */
#include "core/tool/util/CZKTLJson.h"

#include <gtest/gtest.h>

#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/JsonUtf8Text.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartTool::CZKTLJson;

// Gives a null value if the text does not parse, because Parse then leaves the fresh value as it
// was.
CZKTLJson parsed(const std::wstring& text)
{
    CZKTLJson value;
    CZKTLJson::Parse(text, value);
    return value;
}

TEST(CZKTLJsonAccess, ElementAccessGrowsArraysWithNulls)
{
    CZKTLJson value;
    // Writing by index turns a null into an array and fills the gap: index 5 gives six elements,
    // of which 0 to 4 are null.
    value[5] = 1;
    ASSERT_TRUE(value.IsArray());
    EXPECT_EQ(value.GetArySize(), 6u);
    EXPECT_TRUE(value[std::size_t(0)].IsNull());

    CZKTLJson two = parsed(L"[1,2]");
    two[5ull] = true;
    EXPECT_EQ(two.Serialize(), L"[1,2,null,null,null,true]");

    // A negative index yields a value outside the array, so assigning 7 to it neither grows nor
    // changes the array.
    CZKTLJson negative = two[-1];
    negative = 7;
    EXPECT_EQ(two.GetArySize(), 6u);
}

TEST(CZKTLJsonAccess, MemberAccessOfOtherTypesIsDetached)
{
    CZKTLJson text(L"abc");
    // A string has no members and is not converted into an object. The write goes to a detached
    // value and is lost, as is the indexed write to the number below.
    text[L"x"] = 5;
    EXPECT_EQ(text.AsStr(), L"abc");
    CZKTLJson number(3);
    number[0] = 1;
    EXPECT_EQ(number.AsInt(), 3);
}

TEST(CZKTLJsonAccess, WritesThroughHandlesChangeTheParent)
{
    CZKTLJson doc;
    doc[L"b"] = 2;
    // Each step creates what is missing: "a" becomes an object, "list" an array at its first
    // AryPushBack. The output is ordered by key, so "a" precedes "b" although "b" was set first.
    doc[L"a"][L"list"].AryPushBack() = L"x";
    doc[L"a"][L"list"].AryPushBack() = 1.5;
    EXPECT_EQ(doc.Serialize(), L"{\"a\":{\"list\":[\"x\",1.5]},\"b\":2}");

    CZKTLJson handle = doc[L"a"];
    // Moving from a named handle must not empty the member of the parent. The new object gets its
    // own copy, so the write to "list" below does not reach doc.
    CZKTLJson copy(std::move(handle));
    copy[L"list"] = 0;
    EXPECT_TRUE(doc[L"a"][L"list"].IsArray());
}

TEST(CZKTLJsonAccess, MovingAnOwnedValueTakesItAndLeavesANull)
{
    CZKTLJson doc;
    doc[L"a"][L"list"].AryPushBack() = 1;
    // Initialising from the returned temporary keeps it a handle, as no move takes place. It is
    // taken before the move of doc to show that it stays connected to the value afterwards.
    CZKTLJson child = doc[L"a"];
    CZKTLJson moved(std::move(doc));
    EXPECT_EQ(moved.Serialize(), L"{\"a\":{\"list\":[1]}}");
    // Handles into the value follow it.
    child[L"list"].AryPushBack() = 2;
    EXPECT_EQ(moved[L"a"][L"list"].GetArySize(), 2u);
    EXPECT_TRUE(doc.IsNull());
    // The moved-from object is a plain null and can be filled again.
    doc[L"again"] = true;
    EXPECT_EQ(doc.Serialize(), L"{\"again\":true}");
}

TEST(CZKTLJsonAccess, ConstReadsLeaveTheDocumentUnchanged)
{
    CZKTLJson doc = parsed(L"{\"a\":[1,{\"b\":true}]}");
    // Reading through a const reference must not create members, unlike the same access on doc
    // itself. Missing keys and indexes out of range, negative ones included, read as null at any
    // depth.
    const CZKTLJson& reader = doc;
    EXPECT_TRUE(reader[L"a"][1][L"b"].AsBool());
    EXPECT_TRUE(reader[L"missing"][L"deeper"].IsNull());
    EXPECT_TRUE(reader[L"a"][7].IsNull());
    EXPECT_TRUE(reader[L"a"][-1].IsNull());
    EXPECT_EQ(doc.Serialize(), L"{\"a\":[1,{\"b\":true}]}");

    CZKTLJson empty;
    const CZKTLJson& nullReader = empty;
    EXPECT_TRUE(nullReader[L"x"].IsNull());
    EXPECT_TRUE(empty.IsNull());
}

TEST(CZKTLJsonReads, TypedReadsAreLenient)
{
    // Integer reads accept integers only: 3.0 gives 0. 4294967297 is 2^32 + 1, so AsInt keeps the
    // low 32 bits and gives 1. 9223372036854775808 is 2^63, one more than long long can hold, and
    // reads as 0 while the double is right. A number is never a bool, and the string "7" is never
    // a number.
    const struct
    {
        std::wstring text;
        double asDouble;
        int asInt;
        long long asLongLong;
        bool asBool;
    } cases[] = {
        {L"3.0", 3.0, 0, 0, false},
        {L"3", 3.0, 3, 3, false},
        {L"4294967297", 4294967297.0, 1, 4294967297LL, false},
        {L"9223372036854775808", 9223372036854775808.0, 0, 0, false},
        {L"-5", -5.0, -5, -5, false},
        {L"1", 1.0, 1, 1, false},
        {L"true", 0.0, 0, 0, true},
        {L"\"7\"", 0.0, 0, 0, false},
        {L"null", 0.0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const CZKTLJson value = parsed(c.text);
        EXPECT_EQ(value.AsDouble(), c.asDouble) << CZKTLStrTool::CvtWStrToUtf8(c.text);
        EXPECT_EQ(value.AsInt(), c.asInt) << CZKTLStrTool::CvtWStrToUtf8(c.text);
        EXPECT_EQ(static_cast<long long>(value), c.asLongLong) << CZKTLStrTool::CvtWStrToUtf8(c.text);
        EXPECT_EQ(value.AsBool(), c.asBool) << CZKTLStrTool::CvtWStrToUtf8(c.text);
    }
    EXPECT_EQ(parsed(L"1").AsStr(), L"");
    EXPECT_EQ(parsed(L"\"\u4E2D\"").AsStr(), L"\u4E2D");
    EXPECT_EQ(parsed(L"\"\u4E2D\"").AsUtf8Str(), "\xE4\xB8\xAD");
    CZKTLJson big;
    // 2^40 does not fit into 32 bits, so IsInt means any integer, not one that AsInt can return
    // whole.
    big = 1LL << 40;
    EXPECT_TRUE(big.IsInt());
    EXPECT_EQ(static_cast<long long>(big), 1LL << 40);
}

TEST(CZKTLJsonReads, TypeTestsAndEmptiness)
{
    EXPECT_TRUE(parsed(L"3.5").IsDouble());
    EXPECT_FALSE(parsed(L"3").IsDouble());
    EXPECT_TRUE(parsed(L"3").IsInt());
    EXPECT_TRUE(parsed(L"3").IsNumber());
    // Only null and containers without elements are empty. Zero, false and the empty string count
    // as content.
    for (const wchar_t* empty : {L"null", L"{}", L"[]"})
        EXPECT_TRUE(parsed(empty).IsEmpty()) << empty;
    for (const wchar_t* full : {L"0", L"\"\"", L"[0]", L"{\"a\":1}", L"false"})
        EXPECT_FALSE(parsed(full).IsEmpty()) << full;
}

TEST(CZKTLJsonEdit, ArrayAndObjectOperations)
{
    CZKTLJson array = parsed(L"[1,2,3]");
    // An index past the end is ignored, as is RemoveAryLast on an empty array below.
    array.RemoveByAryIndex(7);
    array.RemoveByAryIndex(0);
    EXPECT_EQ(array.Serialize(), L"[2,3]");
    array.RemoveAryLast();
    EXPECT_EQ(array.Serialize(), L"[2]");
    CZKTLJson empty = parsed(L"[]");
    empty.RemoveAryLast();
    EXPECT_EQ(empty.Serialize(), L"[]");
    CZKTLJson text(L"s");
    text.AryPushBack() = 1;
    EXPECT_EQ(text.AsStr(), L"s");

    CZKTLJson object = parsed(L"{\"b\":1,\"a\":2,\"c\":3}");
    std::vector<std::wstring> keys{L"kept"};
    object.GetObjKeyAry(keys);
    // Keys are added behind what the list already holds, in key order and not in the order of the
    // text.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"kept", L"a", L"b", L"c"}));
    EXPECT_TRUE(object.HasObjKey(L"b"));
    object.RemoveByObjKey(L"b");
    object.RemoveByObjKey(L"zz");
    EXPECT_FALSE(object.HasObjKey(L"b"));
    object.Clear();
    // Clear keeps an object an object, whereas a number becomes null.
    EXPECT_EQ(object.Serialize(), L"{}");
    CZKTLJson number(2.5);
    number.Clear();
    EXPECT_TRUE(number.IsNull());
}

TEST(CZKTLJsonText, ParseFailuresLeaveTheTargetUnchanged)
{
    // The escapes are UTF-16 surrogates without their partner.
    for (const wchar_t* bad : {L"", L"{", L"[1,]", L"{\"a\" 1}", L"tru", L"\"open", L"1 2", L"\"\\ud800\\u0041\"",
                               L"{\"k\":\"\\ud800\"}", L"\"\\udc00\"", L"[\"a\\uDFFFb\"]",
                               L"\"\\ud800\\ud800\\udc00\"", L"\"\\\\\\udc00\""}) {
        CZKTLJson target(L"before");
        CZKTLJson::Parse(bad, target);
        EXPECT_EQ(target.AsStr(), L"before") << bad;
    }
    CZKTLJson target;
    CZKTLJson::Parse(L" { \"k\" : [ 1 , 2.5 , \"\\u00e9\" ] } ", target);
    EXPECT_EQ(target.Serialize(), L"{\"k\":[1,2.5,\"\u00E9\"]}");
    // A pair is one character; an escaped backslash before "udc00" is no escape.
    CZKTLJson::Parse(L"[\"\\ud83d\\ude00\", \"\\\\udc00\"]", target);
    EXPECT_EQ(target.Serialize(), L"[\"\U0001F600\",\"\\\\udc00\"]");
}

TEST(CZKTLJsonText, Utf8TextIsTheWideTextEncoded)
{
    CZKTLJson doc;
    EXPECT_TRUE(ParseUtf8("{\"name\":\"\xE4\xB8\xAD\",\"n\":[1,\"\\ud83d\\ude00\"]}", doc));
    EXPECT_EQ(doc[L"name"].AsStr(), L"\u4E2D");
    EXPECT_EQ(SerializeUtf8(doc), "{\"n\":[1,\"\xF0\x9F\x98\x80\"],\"name\":\"\xE4\xB8\xAD\"}");
    // The direct UTF-8 path must give the same bytes as serialising to wide text and converting
    // that.
    EXPECT_EQ(SerializeUtf8(doc), CZKTLStrTool::CvtWStrToUtf8(doc.Serialize()));
    CZKTLJson kept(5);
    EXPECT_FALSE(ParseUtf8("[1,", kept));
    EXPECT_FALSE(ParseUtf8("\"\\udc00\"", kept));
    EXPECT_EQ(kept.AsInt(), 5);
}

TEST(CZKTLJsonText, MemberUtf8IsTheStoredTextOfAStringMember)
{
    CZKTLJson doc;
    ASSERT_TRUE(ParseUtf8("{\"id\":\"\xE4\xB8\xAD-7\",\"n\":3,\"o\":{\"id\":\"x\"}}", doc));
    // Byte FF is not valid UTF-8. It is put straight into the inner value, since it could not
    // arrive through wide text.
    doc.GetInnerJsonVal()["raw"] = web::json::value::string("a\xFF");
    // Stands for a document that is not an object; asking it for a member must give empty text.
    const CZKTLJson number(4);
    const struct
    {
        const CZKTLJson& doc;
        const char* key;
        std::string text;
    } cases[] = {
        {doc, "id", "\xE4\xB8\xAD-7"},
        {doc, "raw", "a\xFF"}, // kept, where AsUtf8Str reads it as ""
        {doc, "n", ""},
        {doc, "o", ""},
        {doc, "missing", ""},
        {number, "id", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemberUtf8(c.doc, c.key), c.text) << c.key;
    EXPECT_EQ(MemberUtf8(doc, "id"), doc[L"id"].AsUtf8Str());
}

TEST(CZKTLJsonText, FilesRoundTripAsUtf8)
{
    TempDir dir;
    CZKTLJson doc;
    doc[L"name"] = L"\u4E2D\u6587";
    doc[L"size"] = 12;
    doc.FileSerialize(dir.wide("doc.json"));
    EXPECT_EQ(dir.read("doc.json"), "{\"name\":\"\xE4\xB8\xAD\xE6\x96\x87\",\"size\":12}");

    CZKTLJson back;
    CZKTLJson::FileParse(dir.wide("doc.json"), back);
    EXPECT_EQ(back.Serialize(), doc.Serialize());

    // The three leading bytes are the UTF-8 byte order mark, which FileParse has to skip before
    // the JSON begins.
    dir.write("bom.json", "\xEF\xBB\xBF{\"a\":1}");
    CZKTLJson withBom;
    CZKTLJson::FileParse(dir.wide("bom.json"), withBom);
    EXPECT_EQ(withBom[L"a"].AsInt(), 1);

    dir.write("bad.json", "{\"a\":");
    dir.write("surrogate.json", "\"\\ud800\\u0041\"");
    // FileParse returns no status here, so the kept value 5 shows that broken text, a lone
    // surrogate and a missing file all leave the target alone.
    CZKTLJson kept(5);
    CZKTLJson::FileParse(dir.wide("bad.json"), kept);
    CZKTLJson::FileParse(dir.wide("surrogate.json"), kept);
    CZKTLJson::FileParse(dir.wide("missing.json"), kept);
    EXPECT_EQ(kept.AsInt(), 5);
}

}  // namespace
