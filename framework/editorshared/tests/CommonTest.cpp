#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>

#include "framework/editorshared/CommonConfig.h"
#include "framework/editorshared/CommonPlugin.h"
#include "framework/editorshared/ReadJsonFile.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using namespace EditorShared;

namespace {

QString pathIn(const TempDir& folder, const char* name) {
    return QString::fromStdString((folder.path() / name).string());
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(ReadJsonFile, ReadsTheTopLevelObjectAndRefusesWhatIsNone) {
    TempDir folder("readjson");
    struct Case {
        const char* name;
        const char* content;  // null: no such file
        bool read;
        const char* warning;
        QJsonObject object;
    };
    const Case cases[] = {
        {"object.json", R"({"a":"x","b":2})", true, nullptr, QJsonObject{{"a", "x"}, {"b", 2}}},
        {"array.json", "[1,2]", true, nullptr, QJsonObject{}},
        {"broken.json", R"({"a":)", false, "parse json failed:", QJsonObject{{"kept", true}}},
        {"missing.json", nullptr, false, "open file ", QJsonObject{{"kept", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathIn(folder, c.name);
        if (c.content) write(path, c.content);
        QtMessageCapture log;
        QJsonObject object{{"kept", true}};
        EXPECT_EQ(ReadJsonFile(path, object), c.read);
        EXPECT_EQ(object, c.object);
        if (c.warning) {
            EXPECT_EQ(log.count(c.warning), 1);
        }
        if (!c.content) {
            EXPECT_EQ(log.count(path), 1);
        }
    }
}

// The configuration lives beside the program; the test writes it there and removes it again.
class EditorConfig : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        path = QCoreApplication::applicationDirPath() + "/editorConfig.json";
    }
    void TearDown() override { QFile::remove(path); }
    QString path;
};

TEST_F(EditorConfig, TextValuesAreKeptAndEveryOtherValueReadsEmpty) {
    write(path, R"({"proj4_info":"1","level":3,"flag":true,"list":["a"],"none":null})");
    CommonPlugin::init();
    const CommonConfig& config = CommonConfig::getInstance();
    EXPECT_EQ(config.getConfigInfo("proj4_info"), "1");
    for (const char* key : {"level", "flag", "list", "none", "absent"}) EXPECT_EQ(config.getConfigInfo(key), "") << key;

    // A missing or broken file leaves what was read before.
    QFile::remove(path);
    CommonConfig::getInstance().initCommonConfig();
    EXPECT_EQ(config.getConfigInfo("proj4_info"), "1");
    write(path, "{broken");
    CommonConfig::getInstance().initCommonConfig();
    EXPECT_EQ(config.getConfigInfo("proj4_info"), "1");

    // A later file replaces the keys it names.
    write(path, R"({"proj4_info":"0","other":"x"})");
    CommonConfig::getInstance().initCommonConfig();
    EXPECT_EQ(config.getConfigInfo("proj4_info"), "0");
    EXPECT_EQ(config.getConfigInfo("other"), "x");
}

TEST(EditorSharedResources, ImagesAndComponentLibraryAreCompiledIn) {
    qtTestApp();
    CommonPlugin::init();
    for (const char* image : {"head_title_ic_close.png", "head_title_ic_hover.png", "head_title_ic_selected.png",
                              "ic_xiala.png", "ic_xiala_hover.png", "danxuan.png", "danxuan_xuanzhong.png",
                              "bar_ic_seach.png", "pop_box_ic_file.png", "pop_box_ic_file_hover.png", "logo.ico"})
        EXPECT_FALSE(QImage(QString(":/EditorShared/images/") + image).isNull()) << image;
    for (const char* module : {"qmldir", "BasicComponent/qmldir", "BizComponent/qmldir", "Config/qmldir",
                               "Config/EConfig.qml"})
        EXPECT_TRUE(QFile::exists(QString(":/EditorShared/qmls/") + module)) << module;
}

}  // namespace
