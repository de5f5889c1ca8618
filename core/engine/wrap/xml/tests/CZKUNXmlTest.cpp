/*
 * Checks the XML wrapper against one small document: what an empty wrapper answers, how children
 * and attributes are reached and changed, and what a parse or load does to other wrappers. Except
 * for the first test, which starts from a default wrapper, the tests begin with a freshly parsed
 * copy, so changes made in one do not reach another.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/xml/CZKUNXml.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;

namespace {

// The children are tile, meta and tile at indices 0 to 2, and the attributes are name and empty at
// 0 and 1; the index checks below rest on this layout.
const wchar_t* const kDocument =
    L"<set name=\"\u5730\u56fe\" empty=\"\"><tile id=\"1\"/><meta>text</meta><tile id=\"2\"/></set>";

CZKUNXml parsed() {
    CZKUNXml xml;
    EXPECT_TRUE(xml.Parse(kDocument));
    return xml;
}

}  // namespace

TEST(CZKUNXml, EmptyWrapperAnswersEmpty) {
    CZKUNXml empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetNumChildren(), 0);
    EXPECT_EQ(empty.GetName(), L"");
    EXPECT_FALSE(empty.SetArg(L"a", L"b"));
    EXPECT_FALSE(empty.GetChild(0).IsValid());
    EXPECT_FALSE(empty.Save(L"/nonexistent/x.xml"));
    // Adding to an empty wrapper must not create a node, which the IsValid check after these calls
    // confirms.
    empty.AddChild(L"child");
    empty.RemoveChild(L"child");
    EXPECT_FALSE(empty.IsValid());

    const CZKUNXml missing = parsed().GetChild(L"absent");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetNumChildren(), 0);
}

TEST(CZKUNXml, ChildrenAndParents) {
    CZKUNXml xml = parsed();
    EXPECT_EQ(xml.GetName(), L"set");
    EXPECT_EQ(xml.GetNumChildren(), 3);
    EXPECT_EQ(xml.GetChild(L"meta").GetData(), L"text");
    EXPECT_TRUE(xml.IsChild(L"meta"));
    EXPECT_TRUE(xml.FindChild(L"tile"));
    EXPECT_FALSE(xml.GetChild(-1).IsValid());
    EXPECT_FALSE(xml.GetChild(3).IsValid());
    EXPECT_EQ(xml.GetChild(1).GetParent().GetName(), L"set");
    EXPECT_FALSE(xml.GetParent().IsValid());

    std::vector<CZKUNXml> tiles;
    xml.GetChildAryByName(L"tile", tiles);
    // The second call must append rather than replace: two tiles found twice make the four entries
    // expected below.
    xml.GetChildAryByName(L"tile", tiles);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[1].GetArg(L"id"), L"2");

    // Children share the document.
    tiles[0].SetArg(L"id", L"9");
    EXPECT_EQ(xml.GetChild(0).GetArg(L"id"), L"9");
    xml.AddChild(L"extra");
    // The document had children 0 to 2, so the appended one is found at index 3.
    EXPECT_EQ(xml.GetChild(3).GetName(), L"extra");
    xml.RemoveChild(L"meta");
    EXPECT_FALSE(xml.FindChild(L"meta"));
    xml.ClearChildren();
    EXPECT_EQ(xml.GetNumChildren(), 0);
}

TEST(CZKUNXml, ParseAndLoadTakeAFreshDocument) {
    CZKUNXml xml = parsed();
    CZKUNXml child = xml.GetChild(L"meta");
    const LogCapture log;
    // A failed parse still moves the wrapper to a new, valid node without children, while the old
    // document keeps its three.
    EXPECT_FALSE(child.Parse(L"<broken"));
    EXPECT_TRUE(child.IsValid());
    EXPECT_EQ(child.GetNumChildren(), 0);
    EXPECT_EQ(xml.GetNumChildren(), 3);

    TempDir folder;
    ASSERT_TRUE(xml.Save(folder.wide("doc.xml")));
    // These six bytes are the UTF-8 form of the two characters in the name attribute, three bytes
    // for each.
    EXPECT_NE(folder.read("doc.xml").find("\xE5\x9C\xB0\xE5\x9B\xBE"), std::string::npos);
    ASSERT_TRUE(child.Load(folder.wide("doc.xml")));
    EXPECT_EQ(child.GetArg(L"name"), L"\u5730\u56fe");
    EXPECT_FALSE(child.GetParent().IsValid());
    EXPECT_FALSE(child.Load(folder.wide("missing.xml")));
    // One error comes from the broken text and one from the missing file; the successful save and
    // load add none.
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(CZKUNXml, Attributes) {
    CZKUNXml xml = parsed();
    EXPECT_EQ(xml.GetNumArgs(), 2);
    EXPECT_TRUE(xml.FindArg(L"name"));
    EXPECT_TRUE(xml.IsArg(L"empty"));
    EXPECT_EQ(xml.GetArg(L"empty"), L"");
    EXPECT_EQ(xml.GetArg(L"absent"), L"");
    EXPECT_FALSE(xml.FindArg(L"absent"));

    // With two attributes, -1 and 2 are the nearest indices outside the range on either side.
    for (int index : {-1, 2}) {
        EXPECT_EQ(xml.GetArgName(index), L"");
        EXPECT_EQ(xml.GetArgValue(index), L"");
        xml.SetArgName(index, L"x");
        xml.SetArgValue(index, L"x");
    }
    EXPECT_EQ(xml.GetNumArgs(), 2);

    xml.SetArgName(1, L"\u00e9t\u00e9");
    xml.SetArgValue(1, L"\u00fc");
    EXPECT_EQ(xml.GetArgName(1), L"\u00e9t\u00e9");
    EXPECT_EQ(xml.GetArg(L"\u00e9t\u00e9"), L"\u00fc");
    EXPECT_TRUE(xml.SetArg(L"new", L"\u2603"));
    EXPECT_EQ(xml.GetArgValue(2), L"\u2603");
    EXPECT_TRUE(xml.RemoveArg(L"new"));
    EXPECT_FALSE(xml.RemoveArg(L"new"));
}
