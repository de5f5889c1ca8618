// The updater against the local cloud service's update route: the version
// found, the download with its retries and digest check, the unpacking, and
// the cover script that replaces a program and starts it again; a wrong
// digest or a damaged package changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include "framework/editorshared/CZip.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/sdk/updater/CUpdater.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

namespace {

const QString demoToken = QStringLiteral("tok-demo-0123456789");

void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    if (permissions) file.setPermissions(permissions);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

class Updater : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.path().string()) + "/config");
        ASSERT_TRUE(server.Started()) << server.Error();
        appDir = path("app");
        // The installed program: its version file and a program that says it was started.
        writeFile(appDir + "/updateConfig.json", R"({"version":"2.1.0"})");
        writeFile(appDir + "/data.txt", "old data");
        writeFile(appDir + "/HalvoEditor", "#!/bin/sh\necho started > restarted.txt\n", executable);
    }
    QString path(const char* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // Publishes the folder's files as the package of "editor" at the version.
    void publish(const QString& version, const QString& packageFolder,
                 const char* remarks = "first\nsecond") {
        const QString zip = path("package.zip");
        ASSERT_TRUE(EditorShared::CZip::zip(packageFolder, zip));
        publishFile(version, zip, remarks);
    }
    void publishFile(const QString& version, const QString& file, const char* remarks = "") {
        const QJsonObject product{
            {"productId", "editor"}, {"version", version}, {"remarks", remarks}, {"package", file}};
        const QJsonObject seed{{"products", QJsonArray{product}}};
        ASSERT_EQ(server.Admin("POST", "/_admin/seed", QJsonDocument(seed).toJson().toStdString()).status,
                  200);
    }
    QString url() const { return QString::fromStdString(server.Url()); }

    TempDir folder{"updater"};
    LocalCloud::testing::ServerProcess server{LocalCloud::testing::TestSeed()};
    QString appDir;
};

TEST_F(Updater, OnlyANewerPublishedVersionIsOffered) {
    writeFile(path("pkg/readme.txt"), "x");
    publish("2.1.0", path("pkg"));
    CUpdater updater(nullptr, appDir);
    EXPECT_EQ(updater.localVersion(), "2.1.0");
    QSignalSpy need(&updater, &CUpdater::needUpdate);
    QSignalSpy infos(&updater, &CUpdater::readyUpdateInfo);
    updater.checkVersion(url(), demoToken, "editor");
    ASSERT_EQ(need.size(), 1);
    EXPECT_FALSE(need[0][0].toBool());

    publish("2.1.1", path("pkg"));
    updater.checkVersion(url(), demoToken, "editor");
    ASSERT_EQ(need.size(), 2);
    EXPECT_TRUE(need[1][0].toBool());
    EXPECT_EQ(updater.latestVersion(), "2.1.1");
    EXPECT_EQ(updater.changeLog(), "first<br/>second");
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0][0].toString(), "发现新版本 2.1.1");

    updater.checkVersion(url(), "not-a-token", "editor");
    EXPECT_FALSE(need.last()[0].toBool());
}

TEST_F(Updater, ThePackageIsDownloadedWithARetryCheckedUnpackedAndCoveredOverTheProgram) {
    writeFile(path("pkg/data.txt"), "new data");
    writeFile(path("pkg/plugins/extra.txt"), "extra");
    writeFile(path("pkg/updateConfig.json"), R"({"version":"9.9.9"})");
    publish("2.1.1", path("pkg"));
    ASSERT_EQ(server
                  .Admin("POST", "/_admin/faults",
                         R"({"method":"GET","pathPrefix":"/oss/get","count":1,"status":500})")
                  .status,
              200);

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", path("config"));
    host.setProcessEnvironment(environment);
    host.start(COVER_HOST, {appDir, url(), demoToken, "editor"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(appDir + "/restarted.txt"); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(appDir + "/cover.sh"); }, 5000));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "new data");
    EXPECT_EQ(readFile(appDir + "/plugins/extra.txt"), "extra");
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_EQ(
        QJsonDocument::fromJson(readFile(appDir + "/updateConfig.json")).object().value("version").toString(),
        "2.1.1");
    const QJsonObject state = QJsonDocument::fromJson(readFile(appDir + "/HalvoUpdateState.dat")).object();
    EXPECT_EQ(state.value("updateState").toInt(-1), 0);
    EXPECT_EQ(state.value("pVersion").toString(), "2.1.1");
    EXPECT_TRUE(QString::fromUtf8(readFile(appDir + "/HalvoUpdateLog.txt")).contains("版本:2.1.1"));
    const QString journal = QString::fromStdString(server.Journal().serialize());
    EXPECT_EQ(journal.count("/oss/get"), 2);
}

TEST_F(Updater, AWrongDigestIsRetriedThreeTimesAndNothingIsInstalled) {
    ScriptedHttpServer service;
    const QByteArray reply = R"({"code":200,"data":{"pVersion":"3.0.0","remarks":"","fullMd5":")" +
                             QByteArray(32, 'a') + R"(","fullSize":64,"fullPath":")" +
                             service.url().toUtf8() + R"(/pkg.zip"}})";
    service.setResponse(ScriptedHttpServer::okResponse(reply));
    CUpdater updater(nullptr, appDir);
    QSignalSpy errors(&updater, &CUpdater::readyUpdateError);
    QSignalSpy finished(&updater, &CUpdater::downloadFinished);
    updater.checkVersion(service.url(), demoToken, "editor");
    updater.download();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors[0][0].toString(), "校验失败");
    EXPECT_EQ(service.requests().size(), 1 + 4);
    EXPECT_TRUE(finished.isEmpty());
    updater.upgrade();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "old data");
}

TEST_F(Updater, TheStateOfAnEarlierRunResumesRestartsOrSkipsTheDownload) {
    const QByteArray package = "0123456789";
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex());
    const struct {
        const char* name;
        int state;
        QString stateMd5;
        QByteArray onDisk;
        const char* range;  // null: no download
    } cases[] = {
        {"partial package of this version", 1, md5.toUpper(), "01234", "bytes=5-"},
        {"whole package left at state 1", 1, md5, package, "bytes=0-"},
        {"partial package of another version", 1, QString(32, 'b'), "01234", "bytes=0-"},
        {"verified package", 2, md5, package, nullptr},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer service;
        service.setResponse(ScriptedHttpServer::okResponse(
            R"({"code":200,"data":{"pVersion":"3.0.0","remarks":"","fullMd5":")" + md5.toLatin1() +
            R"(","fullSize":10,"fullPath":")" + service.url().toUtf8() + R"(/pkg.zip"}})"));
        writeFile(appDir + "/HalvoUpdateState.dat",
                  QJsonDocument(QJsonObject{{"updateState", c.state}, {"fullMd5", c.stateMd5}}).toJson());
        writeFile(appDir + "/HalvoUpdate/pkg.zip", c.onDisk);
        CUpdater updater(nullptr, appDir);
        QSignalSpy errors(&updater, &CUpdater::readyUpdateError);
        QSignalSpy finished(&updater, &CUpdater::downloadFinished);
        updater.checkVersion(service.url(), demoToken, "editor");
        updater.download();
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty() || !errors.isEmpty(); }, 10000)) << c.name;
        if (c.range) {
            // The service answers every request with its version reply, so the retries follow.
            ASSERT_GE(service.requests().size(), 2) << c.name;
            EXPECT_EQ(service.requests()[1].header("Range"), c.range) << c.name;
        } else {
            EXPECT_EQ(service.requests().size(), 1) << c.name;
            EXPECT_EQ(finished.size(), 1) << c.name;
        }
    }
}

TEST_F(Updater, ADamagedPackageIsNotUnpacked) {
    writeFile(path("broken.zip"), "PK\x03\x04 this is no zip archive at all");
    publishFile("2.2.0", path("broken.zip"));
    CUpdater updater(nullptr, appDir);
    QSignalSpy finished(&updater, &CUpdater::downloadFinished);
    QSignalSpy errors(&updater, &CUpdater::readyUpdateError);
    QSignalSpy ended(&updater, &CUpdater::upgradeEnd);
    updater.checkVersion(url(), demoToken, "editor");
    updater.download();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    updater.upgrade();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors[0][0].toString(), "解压失败");
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "/cover.sh"));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "old data");
    EXPECT_EQ(
        QJsonDocument::fromJson(readFile(appDir + "/updateConfig.json")).object().value("version").toString(),
        "2.1.0");
}

}  // namespace
