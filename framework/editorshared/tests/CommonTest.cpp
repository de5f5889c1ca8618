/*
 * Checks three parts of the library: the JSON reader, the text configuration read from a file
 * beside the program, and the resources compiled in. The reader's cases write files into a
 * temporary folder and compare result, object and logged warnings. The configuration steps share
 * one instance and must run in order, since each reload is judged by what the earlier ones left.
 * The resource test takes its names from the .qrc in the source tree and compares every listed
 * file with its compiled copy.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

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

// The file is flushed and closed when it goes out of scope, so the content can be read on return.
// A failed open ends only this helper, not the calling test.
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
        // The object starts with a key of its own. The failing cases must leave it there, while
        // the array case must end with an empty object.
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
        // The application must exist first, as applicationDirPath() depends on it.
        qtTestApp();
        path = QCoreApplication::applicationDirPath() + "/editorConfig.json";
    }
    void TearDown() override { QFile::remove(path); }
    QString path;
};

TEST_F(EditorConfig, TextValuesAreKeptAndEveryOtherValueReadsEmpty) {
    // One text value stands among a number, a boolean, a list and a null, so the keys below cover
    // each kind as well as a key that is absent.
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

// A file that can't be opened gives the same empty result as an empty one, so callers must tell
// the two apart themselves.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file the resource list names is compiled in as it is in the source
// tree, and every type a module's qmldir lists names a file compiled in.
TEST(EditorSharedResources, TheListedFilesAreCompiledInUnchangedAndTheModulesResolve) {
    qtTestApp();
    CommonPlugin::init();
    const QString sourceDir = QStringLiteral(EDITORSHARED_SOURCE_DIR);
    const QString list = QString::fromUtf8(contentOf(sourceDir + "/EditorShared.qrc"));
    const QRegularExpression entry("<file>([^<]+)</file>");
    QStringList qmldirs;
    int files = 0;
    for (auto match = entry.globalMatch(list); match.hasNext(); ++files) {
        const QString name = match.next().captured(1);
        SCOPED_TRACE(name.toStdString());
        const QByteArray compiled = contentOf(":/" + name);
        // Two unreadable files would compare equal below, as both give empty content; this check
        // rules that out.
        EXPECT_FALSE(compiled.isEmpty());
        EXPECT_EQ(compiled, contentOf(sourceDir + "/" + name));
        if (name.endsWith(".png")) EXPECT_FALSE(QImage(":/" + name).isNull());
        if (name.endsWith("/qmldir")) qmldirs.append(name);
    }
    // Keeps the test from passing on a list in which the pattern finds little or nothing.
    EXPECT_GT(files, 40);
    ASSERT_EQ(qmldirs.size(), 4);
    for (const QString& qmldir : qmldirs) {
        // The folder keeps its trailing slash: "a/b/qmldir" gives ":/a/b/".
        const QString folder = ":/" + qmldir.left(qmldir.lastIndexOf('/') + 1);
        for (const QString& line : QString::fromUtf8(contentOf(":/" + qmldir)).split('\n', Qt::SkipEmptyParts)) {
            // The file name is the last word of a line: "EText 1.0 EText.qml" gives "EText.qml".
            const QString file = line.split(' ', Qt::SkipEmptyParts).last();
            EXPECT_TRUE(QFile::exists(folder + file)) << (qmldir + ": " + line).toStdString();
        }
    }
}

}  // namespace
