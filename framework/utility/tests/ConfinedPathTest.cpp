// Local paths built from a server's or a project's text stay in their folder:
// the names the home and the editor join (project ids with ".jpg", model
// names and file names of the library, package names of the updater) are
// checked where they end up, links included.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>

#include "framework/utility/ConfinedPath.h"
#include "testing/TempDir.h"

namespace {

TEST(ConfinedPath, ANameFromAServerStaysInItsFolderOrIsRefusedWithTheReason) {
    TempDir root{"confined_path"};
    const QString folder = QString::fromStdString(root.file("projImage"));
    const QString outside = QString::fromStdString(root.file("outside"));
    QDir().mkpath(folder + "/models");
    QDir().mkpath(outside);
    std::filesystem::create_directory_symlink(outside.toStdString(), (root.path() / "projImage" / "away").string());
    std::filesystem::create_directory_symlink((root.path() / "projImage" / "models").string(),
                                              (root.path() / "projImage" / "inside").string());
    const struct {
        QString name;
        QString path;    // relative to the folder; empty: refused
        QString reason;  // after "the name \"<name>\" "
    } cases[] = {
        {"d1c0a0c2-5f1e-4b5e-9a53-0d1f2e3c4b5a.jpg", "d1c0a0c2-5f1e-4b5e-9a53-0d1f2e3c4b5a.jpg", ""},
        {"树 1/tree.zip", "树 1/tree.zip", ""},
        {"models/../a.jpg", "a.jpg", ""},
        {"a\\b.png", "a/b.png", ""},
        {"inside/a.gltf", "inside/a.gltf", ""},
        {"not-yet/there/a.zip", "not-yet/there/a.zip", ""},
        {"../../../../../../tmp/x.jpg", "", "leads out of the folder " + folder},
        {"..\\..\\x.jpg", "", "leads out of the folder " + folder},
        {"models/../../x.jpg", "", "leads out of the folder " + folder},
        {"/tmp/x.jpg", "", "is an absolute path"},
        {"\\tmp\\x.jpg", "", "is an absolute path"},
        {"", "", "is empty"},
        {".", "", "names the folder " + folder + " itself"},
        {"models/..", "", "names the folder " + folder + " itself"},
        {QStringLiteral("a") + QChar(0) + "b", "", "holds a NUL character"},
        {"away/x.jpg", "", "leads through a link out of the folder " + folder},
        {"away/new/x.jpg", "", "leads through a link out of the folder " + folder},
    };
    for (const auto& c : cases) {
        QString path = QStringLiteral("untouched");
        QString error;
        const bool confined = NWUTILITY::ConfinedPath(folder, c.name, path, error);
        EXPECT_EQ(confined, !c.path.isEmpty()) << c.name.toStdString();
        if (confined) {
            EXPECT_EQ(path, folder + "/" + c.path) << c.name.toStdString();
            EXPECT_TRUE(error.isEmpty()) << c.name.toStdString();
        } else {
            EXPECT_EQ(path, "untouched") << c.name.toStdString();
            EXPECT_EQ(error, "the name \"" + c.name + "\" " + c.reason) << c.name.toStdString();
        }
    }
    // A folder given with a trailing slash or as a relative path is the same folder.
    QString path;
    QString error;
    EXPECT_TRUE(NWUTILITY::ConfinedPath(folder + "/", "a.jpg", path, error)) << error.toStdString();
    EXPECT_EQ(path, folder + "/a.jpg");
}

}  // namespace
