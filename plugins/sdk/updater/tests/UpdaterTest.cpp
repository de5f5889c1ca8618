// The updater against the local cloud service's update route: the version
// found, the download with its retries and digest check, the unpacking, and
// the cover script that replaces a program and starts it again; a wrong
// digest, a package without the update key's signature, a package named on
// another server or a damaged package changes nothing.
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
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>

#include "framework/editorshared/CZip.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/sdk/updater/CUpdater.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

namespace {

const QString demoToken = QStringLiteral("tok-demo-0123456789");

// Creates missing folders and truncates an existing file. The ASSERT leaves just this helper, so a
// calling test runs on after a failure here, though it is marked as failed. Empty permissions keep
// the system's default ones.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    if (permissions) file.setPermissions(permissions);
}

// A missing file reads as empty too, so tests that care about absence ask QFileInfo::exists
// instead.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The update key's Ed25519 signature (base64) of the package as the version
// of the product: the test fixture's key, or a key of its own when
// privateKeyFile is empty.
QString signature(const QByteArray& package, const QString& product, const QString& version,
                  const std::string& privateKeyFile = LocalCloud::testing::UpdateTestKeyFile()) {
    // Stays null when the key file cannot be opened or read or the generation fails; the signing
    // below is then skipped.
    EVP_PKEY* key = nullptr;
    if (privateKeyFile.empty()) {
        EVP_PKEY_CTX* generator = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (generator && EVP_PKEY_keygen_init(generator) == 1) EVP_PKEY_keygen(generator, &key);
        EVP_PKEY_CTX_free(generator);
    } else if (std::FILE* file = std::fopen(privateKeyFile.c_str(), "r")) {
        key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
        std::fclose(file);
    }
    // Spelled out here and not taken from PackageStatement, so an unintended change of the signed
    // layout in the program makes these tests fail instead of changing both sides at once.
    const QByteArray text = "kelvarn-update-package\n" + product.toUtf8() + "\n" + version.toUtf8() + "\n" +
                            QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\n";
    // An Ed25519 signature has exactly 64 bytes. The size goes in as the room available and comes
    // back as the length written.
    unsigned char bytes[64];
    std::size_t size = sizeof bytes;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest and signs the whole text in one call, the counterpart of
    // the check in PackageSignatureProblem.
    const bool made = key && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                      EVP_DigestSign(context, bytes, &size, reinterpret_cast<const unsigned char*>(text.data()),
                                     std::size_t(text.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    // A failed signing gives a null string, which versionReply turns into a reply without
    // "fullSign".
    return made ? QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), int(size)).toBase64())
                : QString();
}

// A version reply of the update service.
QByteArray versionReply(const QString& version, const QByteArray& package, const QString& fullPath,
                        const QString& fullSign) {
    // The MD5 and the size are those of the package given, so a test that spoils the signature or
    // the address is not stopped by the digest check first.
    QJsonObject data{{"pVersion", version},
                     {"remarks", ""},
                     {"fullMd5", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex())},
                     {"fullSize", package.size()},
                     {"fullPath", fullPath}};
    // Null and empty differ here: QString() leaves the key out of the reply, while "" sends it
    // with an empty value.
    if (!fullSign.isNull()) data.insert("fullSign", fullSign);
    return QJsonDocument(QJsonObject{{"code", 200}, {"data", data}}).toJson(QJsonDocument::Compact);
}

class Updater : public ::testing::Test {
protected:
    // Builds a fresh program folder at version 2.1.0 for each test, so what one test installs or
    // leaves behind cannot reach the next.
    void SetUp() override {
        qtTestApp();
        // Points the configuration folder into the temporary one, so the tests neither read nor
        // change the user's settings.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.path().string()) + "/config");
        ASSERT_TRUE(server.Started()) << server.Error();
        appDir = path("app");
        // The installed program: its version file and a program that says it was started.
        writeFile(appDir + "/updateConfig.json", R"({"version":"2.1.0"})");
        // The marker for replaced or untouched: the refusal tests expect "old data" here and the
        // install test expects "new data".
        writeFile(appDir + "/data.txt", "old data");
        // The script writes to a relative path, so restarted.txt appears in the program folder
        // just when the program is started with that folder as its working directory.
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
    // Names the package by its path on disk, so a file that is no archive can be published as
    // well. The seed goes through the service's admin route, and its status must be 200 before a
    // test may rely on it.
    void publishFile(const QString& version, const QString& file, const char* remarks = "") {
        const QJsonObject product{
            {"productId", "editor"}, {"version", version}, {"remarks", remarks}, {"package", file}};
        const QJsonObject seed{{"products", QJsonArray{product}}};
        ASSERT_EQ(server.Admin("POST", "/_admin/seed", QJsonDocument(seed).toJson().toStdString()).status,
                  200);
    }
    QString url() const { return QString::fromStdString(server.Url()); }
    // The service answers the version request with the reply and then serves the package.
    void findAndDownload(CUpdater& updater, ScriptedHttpServer& service, const QByteArray& reply,
                         const QByteArray& package) {
        // The state an earlier case left could resume or skip the download, so it is removed
        // before the updater looks for it.
        QFile::remove(appDir + "/HalvoUpdateState.dat");
        service.setResponse(ScriptedHttpServer::okResponse(reply));
        // checkVersion waits for its answer, so the version reply has been used when it returns
        // and the response can be switched to the package before the download asks for it.
        updater.checkVersion(service.url(), demoToken, "editor");
        service.setResponse(ScriptedHttpServer::okResponse(package, "application/zip"));
        updater.download();
    }

    // Declared before the server, so it is destroyed after it: the service has gone when the
    // folder with the published package is removed.
    TempDir folder{"updater"};
    LocalCloud::testing::ServerProcess server{LocalCloud::testing::TestSeed()};
    QString appDir;
};

// An equal version is not offered: 2.1.0 against 2.1.0 gives false, 2.1.1 against 2.1.0 gives
// true.
TEST_F(Updater, OnlyANewerPublishedVersionIsOffered) {
    writeFile(path("pkg/readme.txt"), "x");
    publish("2.1.0", path("pkg"));
    CUpdater updater(nullptr, appDir);
    EXPECT_EQ(updater.localVersion(), "2.1.0");
    QSignalSpy need(&updater, &CUpdater::needUpdate);
    QSignalSpy infos(&updater, &CUpdater::readyUpdateInfo);
    updater.checkVersion(url(), demoToken, "editor");
    // The signal comes before checkVersion returns, so no waiting is needed.
    ASSERT_EQ(need.size(), 1);
    EXPECT_FALSE(need[0][0].toBool());

    publish("2.1.1", path("pkg"));
    updater.checkVersion(url(), demoToken, "editor");
    ASSERT_EQ(need.size(), 2);
    EXPECT_TRUE(need[1][0].toBool());
    EXPECT_EQ(updater.latestVersion(), "2.1.1");
    EXPECT_EQ(updater.changeLog(), "first<br/>second");
    // One message after two checks: the check that found the equal version gave none.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0][0].toString(), "发现新版本 2.1.1");

    // A refused token still ends in a needUpdate signal, with false. The last value before it was
    // true, so an omitted signal would show.
    updater.checkVersion(url(), "not-a-token", "editor");
    EXPECT_FALSE(need.last()[0].toBool());
}

// Runs the whole path once, from the version request to the restarted program, with the first
// package request failing.
TEST_F(Updater, ThePackageIsDownloadedWithARetryCheckedUnpackedAndCoveredOverTheProgram) {
    writeFile(path("pkg/data.txt"), "new data");
    writeFile(path("pkg/plugins/extra.txt"), "extra");
    // Carries a version of its own that differs from the published one. At the end the file must
    // say 2.1.1, so the install has to write the published version and not keep the package's
    // 9.9.9.
    writeFile(path("pkg/updateConfig.json"), R"({"version":"9.9.9"})");
    publish("2.1.1", path("pkg"));
    // The first package request gets status 500 and the next is served normally, so the install
    // succeeds only if the updater retries.
    ASSERT_EQ(server
                  .Admin("POST", "/_admin/faults",
                         R"({"method":"GET","pathPrefix":"/oss/get","count":1,"status":500})")
                  .status,
              200);

    // The updater needs a process of its own here, since the cover script replaces the files after
    // the program has quit and the test must outlive that.
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", path("config"));
    host.setProcessEnvironment(environment);
    // Folder, address, token and product id, which with the program name make the 5 arguments
    // CoverHost demands.
    host.start(COVER_HOST, {appDir, url(), demoToken, "editor"});
    ASSERT_TRUE(host.waitForFinished(60000));
    // The host exits with 3 when no update was offered and with 4 on an update error, so the code
    // tells which step ended a failed run.
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    // The script works on after the host has ended, so its results are polled for. The restarted
    // program shows that the files have been covered, and the vanished script that the clean-up is
    // done too.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(appDir + "/restarted.txt"); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(appDir + "/cover.sh"); }, 5000));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "new data");
    EXPECT_EQ(readFile(appDir + "/plugins/extra.txt"), "extra");
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_EQ(
        QJsonDocument::fromJson(readFile(appDir + "/updateConfig.json")).object().value("version").toString(),
        "2.1.1");
    // State 0 with the new version is what a completed install leaves, so a later run does not
    // take the old package for a partial or verified one.
    const QJsonObject state = QJsonDocument::fromJson(readFile(appDir + "/HalvoUpdateState.dat")).object();
    EXPECT_EQ(state.value("updateState").toInt(-1), 0);
    EXPECT_EQ(state.value("pVersion").toString(), "2.1.1");
    EXPECT_TRUE(QString::fromUtf8(readFile(appDir + "/HalvoUpdateLog.txt")).contains("版本:2.1.1"));
    const QString journal = QString::fromStdString(server.Journal().serialize());
    // One request answered with 500 and one retry that succeeded; a third would mean a needless
    // download.
    EXPECT_EQ(journal.count("/oss/get"), 2);
}

TEST_F(Updater, AWrongDigestIsRetriedThreeTimesAndNothingIsInstalled) {
    ScriptedHttpServer service;
    // The digest is well formed but belongs to no content served here. The service answers the
    // package requests with this same JSON, so the downloads complete and fail at the MD5. The
    // reply has no signature either, and the error expected below is the digest's, so the digest
    // is checked first.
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
    // One version request, the first download and three retries make 5 requests.
    EXPECT_EQ(service.requests().size(), 1 + 4);
    EXPECT_TRUE(finished.isEmpty());
    // An install asked for after the failed download must report an error of its own and leave the
    // program folder as it was.
    updater.upgrade();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "old data");
}

// Covers what the stored state and the file on disk decide together: state 1 marks a download
// under way, state 2 a package that has been verified.
TEST_F(Updater, TheStateOfAnEarlierRunResumesRestartsOrSkipsTheDownload) {
    const QByteArray package = "0123456789";
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex());
    // Five matching bytes on disk resume at "bytes=5-", and the upper-case digest shows that case
    // does not matter. A complete file of 10 bytes at state 1 leaves nothing to ask for and was
    // never verified, so it starts again at 0, as does a partial file whose digest names another
    // version. State 2 needs no request.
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
        // The signature fits the package, so the verified case can finish from disk without being
        // refused for its signature.
        service.setResponse(ScriptedHttpServer::okResponse(
            R"({"code":200,"data":{"pVersion":"3.0.0","remarks":"","fullMd5":")" + md5.toLatin1() +
            R"(","fullSize":10,"fullPath":")" + service.url().toUtf8() + R"(/pkg.zip","fullSign":")" +
            signature(package, "editor", "3.0.0").toLatin1() + R"("}})"));
        // Both files are written before the updater is created, as a program that was closed
        // during an earlier run would have left them.
        writeFile(appDir + "/HalvoUpdateState.dat",
                  QJsonDocument(QJsonObject{{"updateState", c.state}, {"fullMd5", c.stateMd5}}).toJson());
        // The file name has to be the last part of the package's URL, pkg.zip, or the updater
        // would not find the earlier bytes.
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
            // Request 0 is the version request, so request 1 is the first one for the package and
            // shows where the download began.
            EXPECT_EQ(service.requests()[1].header("Range"), c.range) << c.name;
        } else {
            // Just the version request was made, and downloadFinished still came once, so the
            // caller can go on to upgrade() as after a real download.
            EXPECT_EQ(service.requests().size(), 1) << c.name;
            EXPECT_EQ(finished.size(), 1) << c.name;
        }
    }
}

TEST_F(Updater, APackageWithoutTheUpdateKeysSignatureIsRefusedWithItsReasonAndReplacesNothing) {
    // These bytes are no real archive, which does not matter here: the accepted case ends at
    // downloadFinished and nothing gets as far as unpacking.
    const QByteArray package = "PK\x03\x04 the bytes of version 3.0.0";
    const QString notTheKeys =
        QStringLiteral("the package's signature is not that of version 3.0.0 of \"editor\" under the update key");
    // The cases follow the order of the checks: missing, not decodable, wrong length (12
    // characters of base64 are 9 bytes, not 64), and then well-formed signatures over something
    // else. The last case is the control that shows the same set-up is accepted with the right
    // signature.
    const struct {
        const char* name;
        QString fullSign;  // null: no "fullSign" in the reply
        QString reason;    // empty: accepted
    } cases[] = {
        {"no signature in the reply", QString(), "the package carries no signature"},
        {"an empty signature", "", "the package carries no signature"},
        {"no base64", "not base64!", "the package's signature is no Ed25519 signature in base64"},
        {"too short", "c2lnbmF0dXJl", "the package's signature is no Ed25519 signature in base64"},
        {"signed with another key", signature(package, "editor", "3.0.0", ""), notTheKeys},
        {"the signature of another version", signature(package, "editor", "2.9.0"), notTheKeys},
        {"the signature of another product", signature(package, "viewer", "3.0.0"), notTheKeys},
        {"the signature of other bytes", signature(package + "x", "editor", "3.0.0"), notTheKeys},
        {"the update key's signature", signature(package, "editor", "3.0.0"), QString()},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer service;
        CUpdater updater(nullptr, appDir);
        QSignalSpy errors(&updater, &CUpdater::readyUpdateError);
        QSignalSpy finished(&updater, &CUpdater::downloadFinished);
        findAndDownload(updater, service, versionReply("3.0.0", package, service.url() + "/pkg.zip", c.fullSign),
                        package);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty() || !errors.isEmpty(); }, 20000)) << c.name;
        // One version request and one download: a bad signature is not retried, unlike a wrong
        // digest, which leads to 5 requests.
        EXPECT_EQ(service.requests().size(), 2) << c.name;
        const QJsonObject state =
            QJsonDocument::fromJson(readFile(appDir + "/HalvoUpdateState.dat")).object();
        if (c.reason.isEmpty()) {
            EXPECT_EQ(finished.size(), 1) << c.name;
            // The streamed text is evaluated only when the expectation fails, so errors[0] is not
            // reached while the list is empty.
            EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors[0][0].toString().toStdString();
            EXPECT_EQ(readFile(appDir + "/HalvoUpdate/pkg.zip"), package) << c.name;
            // State 2 and the kept file belong together: they let a later run skip the download.
            EXPECT_EQ(state.value("updateState").toInt(-1), 2) << c.name;
            continue;
        }
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ(errors[0][0].toString(), "签名校验失败: " + c.reason) << c.name;
        EXPECT_TRUE(finished.isEmpty()) << c.name;
        // The refused file is deleted and the state set back to 0, so a later run cannot resume it
        // or take it for a verified package.
        EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUpdate/pkg.zip")) << c.name;
        EXPECT_EQ(state.value("updateState").toInt(-1), 0) << c.name;
        // The install checks again and refuses the same way.
        updater.upgrade();
        // The second error comes from upgrade() itself, which must not rely on the download having
        // been refused before it.
        EXPECT_EQ(errors.size(), 2) << c.name;
        EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(appDir + "/cover.sh")) << c.name;
        EXPECT_EQ(readFile(appDir + "/data.txt"), "old data") << c.name;
    }
}

// A package is fetched from the update server the version was asked from,
// over the same scheme, and nowhere else; its file name stays in the download folder.
TEST_F(Updater, APackageIsFetchedOnlyFromTheUpdateServerItWasAskedFrom) {
    // The package is rightly signed in each case, so a refusal can come from its address or file
    // name alone.
    const QByteArray package = "PK\x03\x04 the bytes of version 3.0.0";
    // Would serve the package if it were asked, so an empty request list at the end shows that the
    // updater never went there.
    ScriptedHttpServer elsewhere;
    elsewhere.setResponse(ScriptedHttpServer::okResponse(package, "application/zip"));
    const QString downloads = QDir::cleanPath(appDir + "/HalvoUpdate");
    // The address must agree with the update server in scheme, host and port as written: localhost
    // is refused although it commonly leads to the same machine as 127.0.0.1. The last two cases
    // are on the right server and fail by their file name, ".." or nothing.
    const struct {
        const char* name;
        QString fullPath;  // "%S": the update server's address
        QString reason;
    } cases[] = {
        {"another server", elsewhere.url() + "/pkg.zip",
         "the package's address " + elsewhere.url() + " is not on the update server %S"},
        {"another host name", "http://localhost:%P/pkg.zip",
         "the package's address http://localhost:%P is not on the update server %S"},
        {"another scheme", "https://127.0.0.1:%P/pkg.zip",
         "the package's address https://127.0.0.1:%P is not on the update server %S"},
        {"a file", "file:///etc/passwd", "the package's address is no http or https address"},
        {"ftp", "ftp://127.0.0.1:%P/pkg.zip", "the package's address is no http or https address"},
        {"no address", "", "the package's address is no http or https address"},
        {"a name leading out of the download folder", "%S/oss/get/..",
         "the name \"..\" leads out of the folder " + downloads},
        {"no file name", "%S/oss/get/", "the name \"\" is empty"},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer service;
        const QString servicePort = QString::number(QUrl(service.url()).port());
        // Puts this case's server address and port in place of %S and %P, since both are known
        // only once the service listens. The text is taken by value because replace changes it.
        const auto filled = [&](QString text) {
            return text.replace("%S", service.url()).replace("%P", servicePort);
        };
        CUpdater updater(nullptr, appDir);
        QSignalSpy errors(&updater, &CUpdater::readyUpdateError);
        QSignalSpy started(&updater, &CUpdater::downloadStarted);
        findAndDownload(updater, service,
                        versionReply("3.0.0", package, filled(c.fullPath), signature(package, "editor", "3.0.0")),
                        package);
        // Checked without waiting: the refusal has to come before download() returns.
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ(errors[0][0].toString(), "下载被拒绝: " + filled(c.reason)) << c.name;
        // Gives queued signals and requests a chance to run, so the checks below would notice a
        // download that starts late.
        QCoreApplication::processEvents();
        EXPECT_TRUE(started.isEmpty()) << c.name;
        EXPECT_EQ(service.requests().size(), 1) << c.name;
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << c.name;
        // findAndDownload removed the state file, so its absence shows that the address is refused
        // before any state is written.
        EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUpdateState.dat")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUpdate/pkg.zip")) << c.name;
    }
}

// Digest and signature pass for this file, as the downloadFinished below shows, so the unpacking
// is the step that has to catch the damage.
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
    // The outcome of the unpacking arrives through the event loop, so the error is waited for and
    // not expected right after upgrade().
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors[0][0].toString(), "解压失败");
    EXPECT_TRUE(ended.isEmpty());
    // Neither a half-filled unpack folder nor a cover script may remain, as either could bring
    // damaged files over the program.
    EXPECT_FALSE(QFileInfo::exists(appDir + "/HalvoUnCompress"));
    EXPECT_FALSE(QFileInfo::exists(appDir + "/cover.sh"));
    EXPECT_EQ(readFile(appDir + "/data.txt"), "old data");
    // The version file must keep 2.1.0; with 2.2.0 in it the next check would take the failed
    // update for installed and no longer offer it.
    EXPECT_EQ(
        QJsonDocument::fromJson(readFile(appDir + "/updateConfig.json")).object().value("version").toString(),
        "2.1.0");
}

}  // namespace
