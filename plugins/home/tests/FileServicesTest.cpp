// The QML file services and the data-folder file helpers of the managers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include "plugins/home/AppDataFiles.h"
#include "plugins/home/Tools.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::Tools;

// Checks the path helpers that QML calls, then the folder helpers against the working folder, then
// reading and writing confined to the data folder. The folder test moves the whole process into a
// temporary folder and back again. The data-folder test works below a folder that its fixture
// creates and removes, and it counts log lines to tell a refused path from a file that could not
// be opened.
TEST(QmlTools, SplitsPathsAndTurnsFileUrlsIntoPaths) {
    const Tools tools;
    EXPECT_EQ(tools.baseName("/a/archive.tar.gz"), "archive");
    EXPECT_EQ(tools.completeBaseName("/a/archive.tar.gz"), "archive.tar");
    EXPECT_EQ(tools.suffix("/a/archive.tar.gz"), "gz");
    EXPECT_EQ(tools.completeSuffix("/a/archive.tar.gz"), "tar.gz");
    EXPECT_EQ(tools.fileName("/a/archive.tar.gz"), "archive.tar.gz");
    EXPECT_EQ(tools.path("/a/archive.tar.gz"), "/a");
    EXPECT_EQ(tools.toLocalFile(QString("file:///home/u/plan.dwg")), "/home/u/plan.dwg");
    EXPECT_EQ(tools.toLocalFile(QString("https://example.org/plan.dwg")), "");
    EXPECT_EQ(tools.toLocalFileList({QUrl("file:///x/a"), QUrl("http://h/b")}), (QStringList{"/x/a", ""}));
    EXPECT_EQ(tools.fromLocalFile("/x/a b"), QUrl("file:///x/a%20b"));
    EXPECT_EQ(tools.canonicalFilePath("/no/such/file"), "");
    EXPECT_EQ(tools.absoluteFilePath("no/such/file"), QDir::currentPath() + "/no/such/file");
}

TEST(QmlTools, MakesFoldersBelowTheWorkingFolder) {
    const Tools tools;
    TempDir work("home-tools");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path().string())));
    EXPECT_TRUE(tools.checkOrCreatePath("made/deep"));
    EXPECT_TRUE(work.exists("made/deep"));
    // Guards against resolving the relative path twice: made/deep applied inside made/deep would
    // leave made/deep/made/deep.
    EXPECT_FALSE(work.exists("made/deep/made"));
    EXPECT_TRUE(tools.checkOrCreatePath("made/deep"));
    // An existing folder makes mkdir fail, while mkpath counts it as success.
    EXPECT_FALSE(tools.mkdir("made"));
    EXPECT_TRUE(tools.mkpath("made"));
    EXPECT_TRUE(tools.isExist("made"));
    EXPECT_TRUE(tools.readLittleFile("missing").isEmpty());
    // The working folder belongs to the process, so later tests would resolve their relative paths
    // here.
    QDir::setCurrent(previous);
}

// A folder of the test's own inside the data folder, removed afterwards.
class DataFolderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        folder = HalvoEditor::GetAppDataDir() + "/files-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { QDir(folder).removeRecursively(); }
    QString folder;
};

TEST_F(DataFolderFiles, WritesAndReadsInsideTheDataFolderOnly) {
    EXPECT_EQ(HalvoEditor::GetAppDataDir(), QCoreApplication::applicationDirPath() + "/data");
    // The size is given because a plain C string would end at the zero byte: 3 bytes for the
    // character, 1 zero and 5 letters make 9. Reading the text back stops at that zero.
    ASSERT_TRUE(HalvoEditor::WriteAllBytes(folder + "/a.json", QByteArray("前\0after", 9)));
    QString text = "unchanged";
    ASSERT_TRUE(HalvoEditor::ReadAllText(folder + "/a.json", text));
    EXPECT_EQ(text, "前");

    TempDir outside("home-outside");
    const QString escape = QString::fromStdString(outside.path().string());
    // Spelled out, link/x lies inside the folder; only following the link shows that it leads
    // outside.
    ASSERT_TRUE(QFile::link(escape, folder + "/link"));
    QtMessageCapture log;
    text = "unchanged";
    for (const QString& path : {escape + "/x", folder + "/../../x", folder + "/link/x", HalvoEditor::GetAppDataDir()}) {
        EXPECT_FALSE(HalvoEditor::WriteAllBytes(path, "x")) << path.toStdString();
        EXPECT_FALSE(HalvoEditor::ReadAllText(path, text)) << path.toStdString();
    }
    EXPECT_TRUE(outside.files().empty());
    EXPECT_EQ(text, "unchanged");
    // Four paths, each refused once for writing and once for reading.
    EXPECT_EQ(log.count("refused file "), 8);

    // This path lies inside the data folder, so it is not refused and fails only when opened.
    EXPECT_FALSE(HalvoEditor::ReadAllText(folder + "/missing.json", text));
    EXPECT_EQ(log.count("open file " + folder + "/missing.jsonfailed:"), 1);
}

}  // namespace
