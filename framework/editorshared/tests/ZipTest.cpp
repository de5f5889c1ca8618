/*
 * Tests CZip by packing a small folder and unpacking it over targets in different states. Each
 * test has its own temporary folder, and its paths are given relative to that folder. The tests
 * expect unZip to clear the target before it unpacks, so old content is gone even when unpacking
 * fails.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "framework/editorshared/CZip.h"
#include "testing/TempDir.h"

using EditorShared::CZip;

namespace {

class Zip : public ::testing::Test {
protected:
    QString at(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    void write(const QString& relative, const QByteArray& content) {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker text keeps a missing file apart from an empty one in the comparisons.
    QByteArray read(const QString& relative) const {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A package with a nested folder and a name outside ASCII.
    void pack() {
        // Paths in the archive start below "source", so this file unpacks as "target/楼层/a b.txt".
        write(QString::fromUtf8("source/楼层/a b.txt"), "floor");
        write("source/top.txt", "top");
        ASSERT_TRUE(CZip::zip(at("source"), at("package.zip")));
    }

    TempDir folder{"czip"};
};

TEST_F(Zip, PackedFolderUnpacksIntoAFreshFolder) {
    pack();
    write("target/old.txt", "stale");
    ASSERT_TRUE(CZip::unZip(at("package.zip"), at("target")));
    EXPECT_EQ(read(QString::fromUtf8("target/楼层/a b.txt")), "floor");
    EXPECT_EQ(read("target/top.txt"), "top");
    EXPECT_FALSE(QFile::exists(at("target/old.txt")));
}

TEST_F(Zip, TargetNamingAFileOrALinkIsReplacedWithoutTouchingWhatTheLinkNames) {
    pack();
    write("target", "a file");
    ASSERT_TRUE(CZip::unZip(at("package.zip"), at("target")));
    EXPECT_EQ(read("target/top.txt"), "top");

    write("kept/keep.txt", "keep");
    // Unpacking must remove the link itself. Following it would clear the folder "kept", which the
    // next checks rule out.
    ASSERT_TRUE(QFile::link(at("kept"), at("linked")));
    ASSERT_TRUE(CZip::unZip(at("package.zip"), at("linked")));
    EXPECT_EQ(read("kept/keep.txt"), "keep");
    EXPECT_FALSE(QFileInfo(at("linked")).isSymLink());
    EXPECT_EQ(read("linked/top.txt"), "top");
}

TEST_F(Zip, FailedUnpackingLeavesTheTargetCleared) {
    write("broken.zip", "no archive");
    write("target/old.txt", "stale");
    EXPECT_FALSE(CZip::unZip(at("broken.zip"), at("target")));
    // The target is cleared before the archive proves unreadable, so a caller cannot count on the
    // old content after a failure.
    EXPECT_FALSE(QFile::exists(at("target/old.txt")));
    EXPECT_FALSE(CZip::unZip(at("broken.zip"), QString()));
    EXPECT_FALSE(CZip::zip(at("no such folder"), at("out.zip")));
}

}  // namespace
