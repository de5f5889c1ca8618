/*
 * Checks the free helpers that read and change attributes and child elements of an engine XML
 * element. Each test parses a short literal or takes an empty pointer, calls the helpers and reads
 * the result back through the engine's own interface where order or count matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/engine/wrap/util/XmlUtils.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Xml;

namespace {

Ptr<Xml> parsed(const char* text) {
    Ptr<Xml> xml = Xml::create();
    // A function that returns a value cannot use ASSERT, so a failed parse is recorded and the
    // test goes on.
    EXPECT_EQ(xml->parse(text), 1);
    return xml;
}

}  // namespace

TEST(XmlUtils, ReadsAndSetsAttributes) {
    const Ptr<Xml> xml = parsed("<node guid=\"a-b\" empty=\"\"/>");
    EXPECT_EQ(GetXmlArgText(xml, "guid"), "a-b");
    EXPECT_EQ(GetXmlArgText(xml, "empty"), "");
    // A missing attribute and an empty one read the same; names are case-sensitive.
    EXPECT_EQ(GetXmlArgText(xml, "missing"), "");
    EXPECT_EQ(GetXmlArgText(xml, "GUID"), "");

    SetXmlArgText(xml, "guid", "c-d");
    // Three UTF-8 bytes of a single character must come back unchanged.
    SetXmlArgText(xml, "name", "\xe6\xa5\xbc");
    EXPECT_EQ(GetXmlArgText(xml, "guid"), "c-d");
    EXPECT_EQ(GetXmlArgText(xml, "name"), "\xe6\xa5\xbc");
    // Setting guid replaced its value and name was added: 2 + 1 = 3.
    EXPECT_EQ(xml->getNumArgs(), 3);
}

TEST(XmlUtils, ChildOperationsActOnTheFirstChildOfThatNameOnly) {
    const Ptr<Xml> xml =
        parsed("<mat><texture>a.png</texture><texture>b.png</texture><state>1</state></mat>");
    SetXmlChildData(xml, "texture", "c.png");
    EXPECT_EQ(std::string(xml->getChild(0)->getData()), "c.png");
    EXPECT_EQ(std::string(xml->getChild(1)->getData()), "b.png");

    // Neither call may create or remove anything when the name is not found.
    SetXmlChildData(xml, "missing", "x");
    RemoveXmlChild(xml, "missing");
    EXPECT_EQ(xml->getNumChildren(), 3);

    RemoveXmlChild(xml, "texture");
    ASSERT_EQ(xml->getNumChildren(), 2);
    EXPECT_EQ(std::string(xml->getChild(0)->getData()), "b.png");
    EXPECT_EQ(std::string(xml->getChild(1)->getName()), "state");
}

TEST(XmlUtils, AnEmptyElementPointerReadsAsAnEmptyElement) {
    const Ptr<Xml> none;
    EXPECT_EQ(GetXmlArgText(none, "guid"), "");
    SetXmlArgText(none, "guid", "x");
    SetXmlChildData(none, "child", "x");
    // Reaching the end without a crash is the check for the three changing calls.
    RemoveXmlChild(none, "child");
}
