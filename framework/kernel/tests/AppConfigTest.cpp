/*
 * Checks how CAppConfig reads a JSON file: known keys, entries of the wrong type, malformed
 * content and a missing file. Each test gets a fresh directory and configuration from the fixture,
 * writes a file there, loads it and compares the getters. The last two tests load good values
 * first, because they tell a reset from values that are kept.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "framework/kernel/CAppConfig.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"

using namespace QORA;

namespace {

class AppConfig : public ::testing::Test {
protected:
    // Returns the path, ready for Load. The file name is fixed, so a second call in one test
    // replaces the first content.
    QString write(const std::string& content) {
        dir.write("appConfig.json", content);
        return QString::fromStdString(dir.file("appConfig.json"));
    }
    TempDir dir{"appconfig"};
    CAppConfig config;
};

TEST_F(AppConfig, ReadsEveryKeyTheHostUses) {
    ASSERT_TRUE(config.Load(write(R"({"version":"2.1","plugDll":["libA.so","libB.so"],
        "quickRes":["qml/a.rcc"],"FullScreen":true,"Margins":6,"extra":{"k":1}})")));
    EXPECT_EQ(config.GetVersion(), "2.1");
    EXPECT_EQ(config.GetPlugDlls(), QStringList({"libA.so", "libB.so"}));
    EXPECT_EQ(config.GetQuickRes(), QStringList({"qml/a.rcc"}));
    EXPECT_TRUE(config.Value("FullScreen").toBool());
    EXPECT_EQ(config.Value("Margins").toInt(), 6);
    EXPECT_EQ(config.Value("extra").toMap().value("k").toInt(), 1);
    // An absent key gives an invalid QVariant, which a caller can tell apart from a stored false
    // or 0.
    EXPECT_FALSE(config.Value("absent").isValid());
}

TEST_F(AppConfig, NonStringListEntriesReadAsEmpty) {
    ASSERT_TRUE(config.Load(write(R"({"plugDll":["a",3,"c"],"quickRes":"notAnArray","version":7})")));
    // The number 3 becomes an empty string but keeps its place, so the list still has three
    // entries and "c" stays third.
    EXPECT_EQ(config.GetPlugDlls(), QStringList({"a", "", "c"}));
    EXPECT_TRUE(config.GetQuickRes().isEmpty());
    EXPECT_EQ(config.GetVersion(), "");
}

TEST_F(AppConfig, MalformedOrNonObjectFilesGiveTheDefaultsAndALogLine) {
    for (const char* content : {"[]", "{\"version\": \"1\",", "", "\"text\""}) {
        SCOPED_TRACE(content);
        // Puts old values in place, so that the empty ones below show that the malformed file
        // reset them.
        config.Load(write(R"({"version":"old","plugDll":["x"]})"));
        // Created after the first load, so the count of 1 belongs to the malformed file alone.
        QtMessageCapture log;
        EXPECT_TRUE(config.Load(write(content)));
        EXPECT_EQ(config.GetVersion(), "");
        EXPECT_TRUE(config.GetPlugDlls().isEmpty());
        EXPECT_TRUE(config.GetQuickRes().isEmpty());
        EXPECT_FALSE(config.Value("FullScreen").toBool());
        EXPECT_EQ(log.count("appConfig"), 1);
    }
}

TEST_F(AppConfig, AMissingFileKeepsTheConfigurationLoadedBefore) {
    ASSERT_TRUE(config.Load(write(R"({"version":"3","plugDll":["libA.so"]})")));
    QtMessageCapture log;
    // Unlike malformed content, which loads as defaults with the answer true, a file that cannot
    // be opened answers false and changes nothing.
    EXPECT_FALSE(config.Load(QString::fromStdString(dir.file("missing.json"))));
    EXPECT_EQ(config.GetVersion(), "3");
    EXPECT_EQ(config.GetPlugDlls(), QStringList({"libA.so"}));
    EXPECT_EQ(log.count("cannot open"), 1);
}

}  // namespace
