#include <gtest/gtest.h>

#include "framework/kernel/ReflectXml.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"

using namespace QORA;

namespace {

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
        EXPECT_TRUE(instances.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

QByteArray nested(int depth) {
    return "<r>" + QByteArray("<a>").repeated(depth - 1) + QByteArray("</a>").repeated(depth - 1) + "</r>";
}

// The DOM recurses per level: a deep document must be refused before it, not
// overflow the stack.
TEST(ReflectXml, RefusesNestingDeeperThanTheBound) {
    QMap<QString, SReflectKey> instances;
    QString error;
    EXPECT_TRUE(ParseReflectXml(nested(256), instances, error)) << error.toStdString();
    for (int depth : {257, 30000}) {
        SCOPED_TRACE(depth);
        error.clear();
        EXPECT_FALSE(ParseReflectXml(nested(depth), instances, error));
        EXPECT_TRUE(error.contains("nest deeper than 256")) << error.toStdString();
    }
    TempDir dir;
    const QByteArray seed = nested(300);
    dir.write("deep.xml", std::string(seed.constData(), size_t(seed.size())));
    keepAsFuzzSeed(dir.file("deep.xml"), "reflect_xml_fuzzer", "deep.xml");
}

}  // namespace
