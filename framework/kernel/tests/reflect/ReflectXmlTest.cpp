/*
 * Feeds documents to ParseReflectXml and checks the map of names it fills or the reason it gives
 * for refusing. Accepted documents show how class and instance nodes become entries; the others
 * show the limits on damage, nesting and entities, which have to hold before the DOM is built. A
 * last test measures that the work grows in step with the number of attributes. Several of the
 * documents are also written to a temporary folder and passed on as seeds for the fuzzer.
 */
#include <gtest/gtest.h>

#include "framework/kernel/ReflectXml.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"
#include "testing/WorkGrowth.h"

using namespace QORA;

namespace {

// One expected entry: the name B with 2, 3 and class A means that B leads to version 2.3 of A.
struct Pin {
    const char* name;
    int major;
    int minor;
    const char* className;
};

TEST(ReflectXml, ReadsClassAndInstanceNodes) {
    struct Case {
        const char* xml;
        std::vector<Pin> pins;
    };
    // In the first case class A at 2.3 yields entries for A and B, and the instance node without
    // id yields one under the empty name. In the second, the unreadable Major and the missing
    // numbers count as 0. In the third, the first node for A keeps 1.0 against the later 9. The
    // last two show that a class node must sit directly under the root and have an id, and an
    // instance node directly under its class.
    const Case cases[] = {
        {"<a><ClassNode id='A' Major='2' Minor='3'><InstanceNode id='B'/><InstanceNode/></ClassNode></a>",
         {{"", 2, 3, "A"}, {"A", 2, 3, "A"}, {"B", 2, 3, "A"}}},
        {"<r><ClassNode id='A' Major='x' /><ClassNode id='C' Minor='1'/></r>", {{"A", 0, 0, "A"}, {"C", 0, 1, "C"}}},
        {"<r><ClassNode id='A' Major='1'/><ClassNode id='A' Major='9'/></r>", {{"A", 1, 0, "A"}}},
        {"<r><x><ClassNode id='Deep'/></x><ClassNode id=''><InstanceNode id='I'/></ClassNode></r>", {}},
        {"<r><ClassNode id='A'><x><InstanceNode id='Deep'/></x></ClassNode></r>", {{"A", 0, 0, "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        QMap<QString, SReflectKey> instances;
        QString error;
        ASSERT_TRUE(ParseReflectXml(c.xml, instances, error));
        // The map sorts by name, so the order of the pins above does not matter.
        QMap<QString, SReflectKey> expected;
        for (const Pin& pin : c.pins) expected.insert(pin.name, SReflectKey{pin.major, pin.minor, pin.className});
        EXPECT_EQ(instances, expected);
    }
}

TEST(ReflectXml, RefusesADamagedDocumentWithTheReason) {
    for (const char* xml : {"<r><ClassNode id='A'></r>", "", "not xml", "<r><ClassNode id='A'></Other></r>"}) {
        SCOPED_TRACE(xml);
        QMap<QString, SReflectKey> instances;
        QString error;
        EXPECT_FALSE(ParseReflectXml(xml, instances, error));
        // Holds also for the documents whose class node comes before the damage: nothing of a
        // refused document is handed out.
        EXPECT_TRUE(instances.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

// The root is the first level, so depth 3 gives the root with two nested elements. The depth must
// be at least 1.
QByteArray nested(int depth) {
    return "<r>" + QByteArray("<a>").repeated(depth - 1) + QByteArray("</a>").repeated(depth - 1) + "</r>";
}

// The DOM recurses per level: a deep document must be refused before it, not
// overflow the stack.
TEST(ReflectXml, RefusesNestingDeeperThanTheBound) {
    QMap<QString, SReflectKey> instances;
    QString error;
    EXPECT_TRUE(ParseReflectXml(nested(256), instances, error)) << error.toStdString();
    // 257 is the first depth past the bound; 30000 is deep enough to show that the refusal itself
    // does not depend on recursion.
    for (int depth : {257, 30000}) {
        SCOPED_TRACE(depth);
        // Cleared so that the message checked below comes from this depth and not from the
        // previous one.
        error.clear();
        EXPECT_FALSE(ParseReflectXml(nested(depth), instances, error));
        EXPECT_TRUE(error.contains("nest deeper than 256")) << error.toStdString();
    }
    TempDir dir;
    const QByteArray seed = nested(300);
    dir.write("deep.xml", std::string(seed.constData(), size_t(seed.size())));
    keepAsFuzzSeed(dir.file("deep.xml"), "reflect_xml_fuzzer", "deep.xml");
}

// Markup that is no element (comments, character data, instructions, quoted
// '>' and "/>" in attribute values, a document type) takes no level; a
// document of 256 levels among them is read, one more is refused.
TEST(ReflectXml, OnlyElementsCountTowardsTheNesting) {
    const QByteArray around = "<!DOCTYPE r [<!ENTITY t 'text'><!-- <a> --><!ATTLIST a x CDATA '>'>]>";
    // Each copy leaves one element open, which document closes at the end. The self-closing b
    // takes no level either: at depth 256 the innermost one would sit on level 257, yet the
    // document is accepted.
    const QByteArray inner = "<a x='/>' y=\"a>b\"><!-- <a> --><![CDATA[<a><a>]]><?pi <a>?><b/>&t;";
    const auto document = [&](int depth) {
        return around + "<r>" + inner.repeated(depth - 1) + QByteArray("</a>").repeated(depth - 1) + "</r>";
    };
    QMap<QString, SReflectKey> instances;
    QString error;
    EXPECT_TRUE(ParseReflectXml(document(256), instances, error)) << error.toStdString();
    EXPECT_FALSE(ParseReflectXml(document(257), instances, error));
    EXPECT_TRUE(error.contains("nest deeper than 256 levels at line 1")) << error.toStdString();
}

// The DOM expands entities into elements: an entity whose value holds markup,
// or a parameter entity that could declare one, is refused before it.
TEST(ReflectXml, RefusesEntitiesThatCouldNestElements) {
    const struct {
        const char* xml;
        const char* reason;
        const char* seed;
    } cases[] = {
        {"<!DOCTYPE r [<!ENTITY e '<a><a></a></a>'>]><r>&e;</r>", "an entity holds markup at line 1, column 14",
         "entity-markup.xml"},
        {"<!DOCTYPE r [<!ENTITY e \"&#60;a/&#x3E;\">]><r>&e;</r>", "an entity holds markup", "entity-reference.xml"},
        {"<!DOCTYPE r [\n<!ENTITY % p '<!ENTITY e \"x\">'>\n%p;]><r/>", "a parameter entity is referenced at line 3",
         "parameter-entity.xml"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        dir.write(c.seed, c.xml);
        keepAsFuzzSeed(dir.file(c.seed), "reflect_xml_fuzzer", c.seed);
        QMap<QString, SReflectKey> instances;
        QString error;
        EXPECT_FALSE(ParseReflectXml(c.xml, instances, error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

// One element of many attributes: the nesting check reads it in one pass.
TEST(ReflectXml, AnElementOfManyAttributesIsReadInLinearWork) {
    // For 2 attributes the class node gets a0='0' and a1='1' after its id.
    const auto element = [](int attributes) {
        QByteArray xml = "<r><ClassNode id='A'";
        for (int i = 0; i < attributes; ++i) xml += " a" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
        return xml + "/></r>";
    };
    const double growth = workGrowth(
        [&](int attributes) {
            QMap<QString, SReflectKey> instances;
            QString error;
            // A failed ASSERT leaves only this lambda, so the measurement around it carries on.
            ASSERT_TRUE(ParseReflectXml(element(attributes), instances, error)) << error.toStdString();
            ASSERT_EQ(instances.size(), 1);
        },
        4000, 32000);
    // The limit of 32 leaves linear work a margin of four times for uneven timing and still lies
    // at half of the quadratic figure.
    EXPECT_LT(growth, 32.0) << "8 times the attributes: linear work about 8 times, quadratic 64 (CPU time)";
    TempDir dir;
    const QByteArray seed = element(4000);
    dir.write("attributes.xml", std::string(seed.constData(), size_t(seed.size())));
    keepAsFuzzSeed(dir.file("attributes.xml"), "reflect_xml_fuzzer", "attributes.xml");
}

}  // namespace
