/*
 * Checks XML elements through parsing, saving, loading, editing and look-ups, and the number
 * parser that turns attribute text into floats. Failures are checked twice, by the returned value
 * and by the count of errors in a LogCapture, which must exist before the calls it counts. The
 * last test measures how the work grows with the number of args.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Xml.h"
#include "platform/engine/detail/XmlValues.h"
#include "testing/TempDir.h"
#include "testing/WorkGrowth.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;

TEST(EngineXml, ChineseTextSurvivesParseSaveAndLoad) {
    TempDir folder;
    Ptr<Xml> xml = Xml::create();
    ASSERT_EQ(xml->parse("<材质 名称=\"墙面\" a=\"1\"><子>中文文本</子><b/><子>二</子></材质>"), 1);
    EXPECT_STREQ(xml->getName(), "材质");
    EXPECT_STREQ(xml->getArg("名称"), "墙面");
    EXPECT_STREQ(xml->getChild("子")->getData(), "中文文本");
    EXPECT_EQ(xml->findChild("b"), 1);

    // The folders do not exist yet, so save has to create them.
    const std::string path = folder.file("deep/folder/a.xml");
    ASSERT_EQ(xml->save(path.c_str()), 1);
    Ptr<Xml> back = Xml::create();
    ASSERT_EQ(back->load(path.c_str()), 1);
    EXPECT_EQ(back->getText(), xml->getText());
    // The text carries the declaration and indents children by two spaces.
    EXPECT_NE(xml->getText().find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos);
    EXPECT_NE(xml->getText().find("\n  <子>中文文本</子>"), std::string::npos);
}

TEST(EngineXml, BadInputIsRefusedAndLeavesTheElementEmpty) {
    LogCapture log;
    Ptr<Xml> xml = Xml::create();
    // Parsed first so that the element has a name, an arg and a child for the failed parse to
    // clear.
    ASSERT_EQ(xml->parse("<a x=\"1\"><b/></a>"), 1);
    std::string deep;
    // 300 levels are well formed but nested too deeply to be accepted.
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    for (const char* bad : {"<a><b></a>", "", "just text", deep.c_str()}) {
        EXPECT_EQ(xml->parse(bad), 0) << bad;
        EXPECT_STREQ(xml->getName(), "");
        EXPECT_EQ(xml->getNumChildren(), 0);
        EXPECT_EQ(xml->getNumArgs(), 0);
    }
    EXPECT_EQ(xml->load("no/such/file.xml"), 0);
    // Four refused parses and one failed load, each logging a single error.
    EXPECT_EQ(log.errors.size(), 5u);
}

TEST(EngineXml, IndicesOutOfRangeLogAndGiveEmptyResults) {
    LogCapture log;
    Ptr<Xml> xml = Xml::create("a");
    xml->setArg("first", "1");
    EXPECT_EQ(xml->findArg("first"), 0);
    EXPECT_STREQ(xml->getArgName(-1), "");
    EXPECT_STREQ(xml->getArgValue(1), "");
    EXPECT_EQ(xml->setArgValue(1, "x"), 0);
    EXPECT_FALSE(xml->getChild(0).isValid());
    // The four calls with a bad index log one error each. Looking up an absent name comes after
    // this count.
    EXPECT_EQ(log.errors.size(), 4u);
    EXPECT_STREQ(xml->getArg("absent"), "");
    xml->setArg("empty", "");
    EXPECT_STREQ(xml->getArg("empty"), "");
    // An empty value and an absent arg read the same through getArg; findArg tells them apart.
    EXPECT_EQ(xml->findArg("empty"), 1);
}

TEST(EngineXml, ChildrenMoveBetweenParentsAndLinksDoNotOwn) {
    Ptr<Xml> a = Xml::create("a"), b = Xml::create("b");
    Ptr<Xml> child = a->addChild("c");
    EXPECT_TRUE(child->getParent() == a);
    // Adding a child that has a parent moves it, so it leaves a's children.
    EXPECT_EQ(b->addChild(child), 1);
    EXPECT_EQ(a->getNumChildren(), 0);
    EXPECT_TRUE(child->getParent() == b);
    {
        const LogCapture log;
        EXPECT_EQ(child->addChild(b), 0);  // would make a cycle
        EXPECT_EQ(log.errors.size(), 1u);
    }

    Ptr<Xml> grandchild = child->addChild("d");
    // Destroying an element takes it out of its parent but leaves its own children alive, without
    // a parent.
    child.destroy();
    EXPECT_EQ(b->getNumChildren(), 0);
    EXPECT_TRUE(grandchild.isValid());
    EXPECT_FALSE(grandchild->getParent().isValid());
}

TEST(EngineXml, FloatNumbersAreRefusedWithTheReasonWhenAFloatCannotHoldThem) {
    struct Case {
        const char* text;
        size_t count;
        std::vector<float> values;  // empty: refused
        const char* reason;
    };
    const Case cases[] = {
        {"1.5", 1, {1.5f}, ""},
        {" -2\t3.25\n", 2, {-2.0f, 3.25f}, ""},
        {"3.4028234663852886e38", 1, {3.4028234663852886e38f}, ""},
        {"1e-50", 1, {0.0f}, ""},
        {"3.5e38", 1, {}, "3.5e+38 is beyond the float range"},
        {"0 0 -1e39", 3, {}, "-1e+39 is beyond the float range"},
        {"1e400", 1, {}, "\"1e400\" is out of the double range"},
        {"nan", 1, {}, "\"nan\" is not finite"},
        {"1 -inf", 2, {}, "\"-inf\" is not finite"},
        {"1 2", 1, {}, "2 numbers, expected 1"},
        {"", 1, {}, "0 numbers, expected 1"},
        {nullptr, 1, {}, "0 numbers, expected 1"},
        {"1,5", 1, {}, "\",5\" is not a number"},
        {"7 and then a long tail of words that goes on", 1, {}, "\"and then a long tail of words th...\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // Starts with a stray value to show that the parser replaces old contents, and leaves the
        // vector empty when it refuses.
        std::vector<float> values = {99.0f};
        std::string reason;
        const bool read = Unigine::detail::parseFloatNumbers(c.text, c.count, values, reason);
        // Empty expected values mark a refusal. Note that 1e-50 is accepted and becomes 0, while
        // numbers too large are refused.
        EXPECT_EQ(read, !c.values.empty());
        EXPECT_EQ(values, c.values);
        if (!read) EXPECT_EQ(reason, c.reason);
    }
}

TEST(EngineXml, ManyArgsOfOneElementParseAndFindInLinearTime) {
    // Builds one element with count args; 2 gives <e a0="0" a1="1"/>.
    const auto element = [](int count) {
        std::string text = "<e";
        for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return text + "/>";
    };
    const Ptr<Xml> xml = Xml::create();
    const double growth = workGrowth(
        [&](int count) {
            ASSERT_EQ(xml->parse(element(count).c_str()), 1);
            ASSERT_EQ(xml->getNumArgs(), count);
            ASSERT_STREQ(xml->getArg(("a" + std::to_string(count - 1)).c_str()), std::to_string(count - 1).c_str());
        },
        2500, 20000);
    // 8 times the args: linear work takes about 8 times as long (more once it
    // outgrows the caches), quadratic 64 times.
    EXPECT_LT(growth, 32.0);

    // Renames and removals keep look-ups right on elements of many args.
    ASSERT_EQ(xml->parse(element(100).c_str()), 1);
    // Arg names and positions are equal at first: a50 is at 50. Removing a10 moves later args down
    // by one, so the renamed one goes to 49. Index 0 then gets the same name, and the look-up must
    // return the first of the two.
    EXPECT_EQ(xml->findArg("a50"), 50);
    EXPECT_EQ(xml->setArgName(50, "renamed"), 1);
    EXPECT_EQ(xml->findArg("a50"), -1);
    EXPECT_EQ(xml->findArg("renamed"), 50);
    EXPECT_EQ(xml->removeArg("a10"), 1);
    EXPECT_EQ(xml->findArg("renamed"), 49);
    EXPECT_EQ(xml->setArgName(0, "renamed"), 1);
    EXPECT_EQ(xml->findArg("renamed"), 0);
    EXPECT_EQ(xml->setArg("added", "x"), 1);
    EXPECT_EQ(xml->findArg("added"), xml->getNumArgs() - 1);
}
