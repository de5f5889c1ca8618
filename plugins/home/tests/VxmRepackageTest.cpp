// Repackaging of project-data packages before their upload: the top-level
// native model, HSF and attribute database files packed again under the
// package's name, and packages that are unsafe, damaged or incomplete refused
// with their reason and nothing packed.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "framework/editorshared/CZip.h"
#include "platform/zipworks/tests/RawZipWriter.h"
#include "plugins/home/CVxmRepackageWorker.h"
#include "plugins/home/tests/VxmPackages.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CVxmRepackageWorker;

// The job id doubles as the name of the job's folder below the work root.
const QString kAlias = "0f0e0d0c-0b0a-4000-8000-000000000001";

// GoogleTest builds a new fixture for each test, so each one works in its own temporary folder and
// finds no job folder of another.
class VxmRepackage : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    QString Path(const QString& relative) const {
        return QString::fromStdString(dir.path().string()) + "/" + relative;
    }
    QString WorkRoot() const { return Path("vxmUpload"); }
    QString JobDir() const { return WorkRoot() + "/" + kAlias; }
    QString Package(const QString& name, const QMap<QString, QByteArray>& files) {
        const QString package = MakeVxmPackage(QString::fromStdString(dir.path().string()), name, files);
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value. An empty path means that the package could not be written.
        EXPECT_FALSE(package.isEmpty());
        return package;
    }
    // Runs one job; the report's success and reason.
    std::pair<bool, QString> Repackage(const QString& package) {
        CVxmRepackageWorker worker(WorkRoot());
        QSignalSpy finished(&worker, &CVxmRepackageWorker::sigRepackageFinished);
        // The slot is called directly on the test's thread, so the job is over and its report
        // recorded when the call returns. No event loop is needed.
        worker.OnStartRepackage(kAlias, package);
        EXPECT_FALSE(worker.IsBusy());
        // Without exactly one report, finished[0] could lie out of range or hide a second report.
        // The signal's arguments are the job id, the success and the reason, in this order.
        if (finished.size() != 1) return {false, "no single report"};
        EXPECT_EQ(finished[0][0].toString(), kAlias);
        return {finished[0][1].toBool(), finished[0][2].toString()};
    }
    QStringList Unpacked(const QString& package) {
        const QString folder = Path("check");
        EXPECT_TRUE(EditorShared::CZip::unZip(package, folder));
        // Folders are listed along with files, so a nested folder packed by mistake would show up.
        // Sorting by name gives the list a fixed order to compare with.
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDir dir{"vxm-repackage"};
};

TEST_F(VxmRepackage, PacksTheTopLevelModelHsfAndDatabaseFilesUnderThePackagesName) {
    // Two files must be left out: buwei.xml for its kind, and parts/extra.zkg because it lies in a
    // folder although its kind fits. MODEL.HSF in capitals shows that the extension's case does
    // not matter.
    const QString package = Package("Tower A.vxm", {{"EngExp.zkg", "model"},
                                                    {"Project.zkim", "attributes"},
                                                    {"MODEL.HSF", "stream"},
                                                    {"buwei.xml", "<tree/>"},
                                                    {"parts/extra.zkg", "nested model"}});
    const auto [ok, reason] = Repackage(package);
    ASSERT_TRUE(ok) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    const QString repacked = JobDir() + "/Tower A.vxm";
    ASSERT_TRUE(QFile::exists(repacked));
    EXPECT_EQ(Unpacked(repacked), QStringList({"EngExp.zkg", "MODEL.HSF", "Project.zkim"}));
    EXPECT_TRUE(QFile::exists(package)) << "the chosen package stays as it was";

    // The same job again starts from a clean job folder.
    QFile stale(JobDir() + "/stale.vxm");
    // This file stands for the remains of an earlier run under the same job id. The second run has
    // to remove it, leaving the new package as the only one in the folder.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(Repackage(package).first);
    EXPECT_FALSE(QFile::exists(JobDir() + "/stale.vxm"));
    EXPECT_EQ(QDir(JobDir()).entryList({"*.vxm"}), QStringList{"Tower A.vxm"});
}

TEST_F(VxmRepackage, RefusesUnsafeDamagedAndIncompletePackagesWithTheirReason) {
    struct Case {
        const char* what;
        std::vector<RawZipEntry> entries;  // none: the file is no zip archive
        const char* reason;
    };
    // The archives are written entry by entry, since names such as "../EngExp.zkg" cannot come
    // from packing a real folder. The unsafe cases carry both a model and a database, so only the
    // name or the link can be the cause of the refusal. In the last case EngExp.hsf passes as the
    // model, and just the database is found missing.
    const std::vector<Case> cases = {
        {"a name that climbs out", {RawZipEntry("../EngExp.zkg"), RawZipEntry("Project.zkim")}, "\"..\""},
        {"an absolute name", {RawZipEntry("/tmp/EngExp.zkg"), RawZipEntry("Project.zkim")}, "absolute path"},
        {"a symbolic link",
         {RawZipEntry("EngExp.zkg", "/etc/passwd").UnixMode(0120777), RawZipEntry("Project.zkim")},
         "symbolic link"},
        {"no archive", {}, "cannot unpack"},
        {"no model", {RawZipEntry("Project.zkim"), RawZipEntry("buwei.xml")}, "holds no native model"},
        {"the model only in a folder",
         {RawZipEntry("sub/EngExp.zkg"), RawZipEntry("Project.zkim")},
         "holds no native model"},
        {"no attribute database", {RawZipEntry("EngExp.hsf")}, "holds no attribute database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = Path("bad.vxm");
        if (c.entries.empty()) {
            QFile file(package);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The text begins with the letters PK, as zip files do, but no archive follows.
            file.write("PK not really");
        } else {
            writeRawZip(package.toStdString(), c.entries);
        }
        const auto [ok, reason] = Repackage(package);
        EXPECT_FALSE(ok);
        // The expected reason is only a part of the text, so the wording around it may change.
        EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
        EXPECT_FALSE(QFile::exists(JobDir() + "/bad.vxm")) << "nothing packed";
        EXPECT_FALSE(QFile::exists(Path("EngExp.zkg")) || QFile::exists("/tmp/EngExp.zkg"))
            << "nothing written outside";
        // The cases share one path, so each package is removed before the next is written.
        QFile::remove(package);
    }
}

TEST_F(VxmRepackage, AMissingPackageOrABadJobIdTouchesNoFolder) {
    auto [ok, reason] = Repackage(Path("gone.vxm"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reason.contains("does not exist")) << reason.toStdString();
    // The refusal comes before the job folder is made, so not even an empty one is left.
    EXPECT_FALSE(QDir(JobDir()).exists());

    const QString package = Package("ok.vxm", {{"EngExp.zkg", "m"}, {"Project.zkim", "a"}});
    CVxmRepackageWorker worker(WorkRoot());
    QSignalSpy finished(&worker, &CVxmRepackageWorker::sigRepackageFinished);
    // Joined to the work root this id would lead to "escape" beside it. The package itself is
    // complete, so the id alone must cause the refusal.
    worker.OnStartRepackage("../escape", package);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][1].toBool());
    EXPECT_FALSE(QDir(Path("escape")).exists());
}

}  // namespace
