/*
 * Takes the application from a version check to the start of the script that completes an upgrade.
 * checkVersion stores the latest release; download fetches its package, or continues or reuses one
 * on disk; processDownloadFinished checks digest and signature; upgrade checks again and unpacks
 * on the thread pool; doCover records the version, starts the script and quits. The steps share
 * m_latest, m_packagePath and a JSON state file, whose updateState is 0 for nothing pending, 1 for
 * a download begun and 2 for a checked package. Call them in this order, since each uses what the
 * earlier ones stored.
 */
#include "plugins/sdk/updater/CUpdater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include <atomic>

#include "framework/editorshared/CZip.h"
#include "framework/editorshared/ReadJsonFile.h"
#include "framework/kernel/ThreadPool.h"
#include "framework/utility/ConfinedPath.h"
#include "plugins/sdk/updater/PackageSignature.h"

namespace {

// In milliseconds. Atomic, so a thread other than the one waiting in doCover may set it.
std::atomic<int> restartDelayMs{2000};

const QString configName = QStringLiteral("updateConfig.json");
const QString coverResource = QStringLiteral(":/HalvoPlugin/Login/cover.sh");

// The MD5 of the file over a memory mapping of it, as lower-case hex; empty when it cannot be read.
QString fileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "open failed" << file.errorString();
        return {};
    }
    // A mapping of zero bytes fails, so an empty file gets the digest of no data here instead of
    // counting as unreadable.
    if (file.size() == 0)
        return QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Md5).toHex());
    uchar* data = file.map(0, file.size());
    if (!data) {
        qWarning() << "map failed";
        return {};
    }
    // fromRawData does not copy: the hash reads the mapped pages directly, so the unmapping has to
    // come after it.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(file.size())),
        QCryptographicHash::Md5);
    file.unmap(data);
    return QString::fromLatin1(digest.toHex());
}

bool CheckFileMd5(const QString& path, const QString& md5) {
    const QString digest = fileMd5(path);
    // An unreadable file gives an empty digest; without the first test it would match an empty
    // expected value. The expected digest may be in either case, as only the computed one is known
    // to be lower-case.
    return !digest.isEmpty() && digest == md5.toLower();
}

// Unpacks into a fresh folder; the folder is gone again when that fails.
bool UnzipPackage(const QString& zipPath, const QString& folder) {
    if (EditorShared::CZip::unZip(zipPath, folder)) return true;
    QDir(folder).removeRecursively();
    return false;
}

void writeJson(const QString& path, const QJsonObject& object) {
    QFile file(path);
    // Truncation matters when the new text is shorter, as a tail of the old one would make the
    // JSON invalid. A failure is only logged; callers are not told.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote().nospace() << "open file " << path << " failed:" << file.errorString();
        return;
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void WriteUpdateConfigVersion(const QString& path, const QString& version) {
    QJsonObject config;
    // The file is read first so that its other keys survive the rewrite. One that cannot be read
    // is left alone.
    if (!EditorShared::ReadJsonFile(path, config)) return;
    config.insert("version", version);
    writeJson(path, config);
}

void AppendUpdateLog(const QString& path, const QString& version, const QString& changeLog) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // Both values go into one arg call, so a percent sign in the version is not taken for a
    // placeholder. The change log is appended outside the pattern for the same reason.
    const QString head = QStringLiteral("\n\r版本:%1\n\r更新时间:%2\n\r更新说明:\n\r")
                             .arg(version, QDateTime::currentDateTime().toString("yyyy-MM-dd_hh-mm-ss"));
    file.write(head.toUtf8() + changeLog.toUtf8());
}

// Lets an address without a port equal one that spells it out: https with no port and https with
// port 443 compare as the same server.
int defaultPort(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Empty when the package's URL is an http or https URL of the update server
// the version was asked from; else why it is not fetched.
QString packageUrlProblem(const QString& packageUrl, const QString& serverUrl) {
    const QUrl package(packageUrl);
    const QUrl server(serverUrl);
    const QString scheme = package.scheme().toLower();
    if (!package.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        package.host().isEmpty())
        return QStringLiteral("the package's address is no http or https address");
    // The schemes are compared first, so both ports fall back to the same default. With a server
    // on https and no port, a package on port 443 of that host passes and one on port 8443 is
    // refused. The message keeps only scheme, host and port of either address.
    if (scheme != server.scheme().toLower() || package.host().toLower() != server.host().toLower() ||
        package.port(defaultPort(package)) != server.port(defaultPort(server)))
        return QStringLiteral("the package's address %1 is not on the update server %2")
            .arg(package.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                  QUrl::RemoveFragment)
                     .toString(),
                 server.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                 QUrl::RemoveFragment)
                     .toString());
    return {};
}

bool writeResource(const QString& resource, const QString& path) {
    QFile source(resource);
    QFile target(path);
    // The resource is opened first; if that fails, the target is not opened and an existing file
    // keeps its content.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote().nospace() << "open file " << path << " failed:" << target.errorString();
        return false;
    }
    return target.write(source.readAll()) >= 0;
}

}  // namespace

// The cover script's resource is registered while the library holding this
// code is loaded (resource functions are declared at global scope).
static void initUpdaterResources() { Q_INIT_RESOURCE(updater); }
static void cleanupUpdaterResources() { Q_CLEANUP_RESOURCE(updater); }
struct UpdaterResources {
    UpdaterResources() { initUpdaterResources(); }
    ~UpdaterResources() { cleanupUpdaterResources(); }
};

// Passed to the cover script as its second argument, after the process id.
const char* const CUpdater::restartProgram = "HalvoEditor";

void CUpdater::SetRestartDelay(int milliseconds) {
    restartDelayMs = milliseconds;
}

CUpdater::CUpdater(QObject* parent, const QString& appDir)
    : QObject(parent),
      m_appDir(appDir.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).absolutePath() : appDir),
      m_downloader(&m_downloadManager) {
    // A function-local static: the first updater registers the resource, and later ones share that
    // registration.
    static const UpdaterResources resources;
    m_downloadDir = m_appDir + QStringLiteral("/HalvoUpdate");
    m_unpackDir = m_appDir + QStringLiteral("/HalvoUnCompress");
    m_logPath = m_appDir + QStringLiteral("/HalvoUpdateLog.txt");
    m_statePath = m_appDir + QStringLiteral("/HalvoUpdateState.dat");
    connect(&m_downloader, &CDownloader::downloadError, this, &CUpdater::processDownloadError);
    connect(&m_downloader, &CDownloader::downloadFinished, this, &CUpdater::processDownloadFinished);
    connect(&m_downloader, &CDownloader::downloadStarted, this, &CUpdater::downloadStarted);
    connect(&m_downloader, &CDownloader::downloadProgress, this, &CUpdater::downloadProgress);
    QJsonObject config;
    const QString configPath = m_appDir + QLatin1Char('/') + configName;
    // The version in the application folder's config file wins over the one in the settings, which
    // are read only if that file is missing or unreadable. With neither, the local version stays
    // null and sorts below a real release such as 1.0.
    if (QFileInfo::exists(configPath) && EditorShared::ReadJsonFile(configPath, config)) {
        m_localVersion = QVersionNumber::fromString(config.value("version").toString());
        emit localVersionChanged();
        return;
    }
    const QSettings settings;
    if (settings.contains("version")) {
        m_localVersion = QVersionNumber::fromString(settings.value("version").toString());
        emit localVersionChanged();
    }
}

// The text is always logged; shown decides whether the listeners of readyUpdateInfo get it too.
void CUpdater::info(const QString& text, bool shown) {
    qInfo().noquote() << text;
    if (shown) emit readyUpdateInfo(text);
}

void CUpdater::fail(const QString& text) {
    qInfo().noquote() << text;
    emit readyUpdateError(text);
}

QJsonObject CUpdater::readState() const {
    QFile file(m_statePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A missing or malformed state file gives an empty object, so updateState reads as 0 and
    // download() starts afresh.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void CUpdater::writeState(const QJsonObject& state) const {
    writeJson(m_statePath, state);
}

void CUpdater::checkVersion(QString url, QString token, QString productId) {
    m_webServer.setAddress(url);
    // Kept because download() accepts a package only from the server that was asked here.
    m_serverUrl = url;
    m_productId = productId;
    const QJsonObject reply = m_webServer.FindLatestVersion(token, productId);
    UpdateVersion latest;
    // Versions compare number by number, so 1.10 is newer than 1.9. A version text that does not
    // parse becomes a null version, which is never greater than the local one and so means no
    // update.
    if (!ReadUpdateVersion(reply, latest) || QVersionNumber::fromString(latest.version) <= m_localVersion) {
        m_needUpdate = false;
        emit needUpdate(false);
        return;
    }
    // Stored before the signals below, so their handlers already find the new release.
    m_latest = latest;
    info(QStringLiteral("发现新版本 ") + m_latest.version);
    emit latestVersionChanged();
    emit changeLogChanged();
    emit needUpdate(true);
    m_needUpdate = true;
}

void CUpdater::download() {
    m_retryCount = 0;
    // The address is checked first; only then is the last segment of its path used as the file
    // name under the download folder. A refusal clears m_packagePath and leaves the state file
    // untouched.
    QString problem = packageUrlProblem(m_latest.fullPath, m_serverUrl);
    if (problem.isEmpty())
        NWUTILITY::ConfinedPath(m_downloadDir, QUrl(m_latest.fullPath).fileName(), m_packagePath, problem);
    if (!problem.isEmpty()) {
        m_packagePath.clear();
        fail(QStringLiteral("下载被拒绝: ") + problem);
        return;
    }
    QJsonObject state = readState();
    // The digest identifies the package, so a state left by another release does not apply to this
    // one.
    const bool samePackage = state.value("fullMd5").toString().toLower() == m_latest.fullMd5.toLower();
    const int updateState = state.value("updateState").toInt();
    const QFileInfo package(m_packagePath);
    // A partial file of the same package is kept and continued, unless it already has the full
    // size, when a range would start past its end. With fullSize 5000, 3000 bytes on disk continue
    // at 3000, while 5000 bytes are removed and fetched again.
    if (updateState == 1 && samePackage) {
        if (package.exists() && package.size() > 0 && package.size() >= m_latest.fullSize)
            QFile::remove(m_packagePath);
    } else if (updateState == 2 && samePackage) {
        // Nothing is fetched, but the file passes through both checks again. If it has vanished or
        // changed since, the digest check fails and leads to a retry.
        processDownloadFinished(m_packagePath);
        return;
    } else {
        // What lies at this path belongs to no known download, and the downloader would append to
        // it.
        QFile::remove(m_packagePath);
    }
    state.insert("updateState", 1);
    state.insert("fullMd5", m_latest.fullMd5);
    state.insert("remarks", m_latest.changeLog);
    state.insert("pVersion", m_latest.version);
    // Written before the transfer starts, so that an interruption leaves state 1 with the digest
    // of the partial file, which the next call needs to continue it.
    writeState(state);
    startDownload();
}

void CUpdater::startDownload() {
    QString error;
    // Resuming is requested each time; with no file on disk the range simply starts at 0. The
    // error set here means that another download is still running.
    if (!m_downloader.download(m_latest.fullPath, m_packagePath, m_latest.fullSize, error, true)) info(error);
}

void CUpdater::retryDownload() {
    info(QStringLiteral("重试"), false);
    ++m_retryCount;
    // The bytes on disk may be damaged, so a retry starts from nothing instead of continuing them.
    QFile::remove(m_packagePath);
    startDownload();
}

void CUpdater::processDownloadError(QString, QString errorString) {
    info(QStringLiteral("下载失败") + errorString);
    // The counter is shared with the digest check in processDownloadFinished. Failures at counts
    // 0, 1 and 2 lead to a retry, so one call of download() makes at most four attempts, the first
    // and three more.
    if (m_retryCount > 2) {
        QJsonObject state = readState();
        state.insert("updateState", 0);
        writeState(state);
        fail(QStringLiteral("下载失败"));
        return;
    }
    retryDownload();
}

QString CUpdater::packageProblem(const QString& filePath) const {
    if (!CheckFileMd5(filePath, m_latest.fullMd5)) return QStringLiteral("校验失败");
    const QString problem =
        PackageSignatureProblem(filePath, m_productId, m_latest.version, m_latest.fullSign);
    return problem.isEmpty() ? QString() : QStringLiteral("签名校验失败: ") + problem;
}

void CUpdater::processDownloadFinished(QString filePath) {
    info(QStringLiteral("下载完成，校验MD5"), false);
    if (!CheckFileMd5(filePath, m_latest.fullMd5)) {
        info(QStringLiteral("校验失败"), false);
        // A wrong digest can come from a damaged transfer, so it is worth fetching again, within
        // the same limit as a failed download.
        if (m_retryCount < 3) {
            retryDownload();
            return;
        }
        fail(QStringLiteral("校验失败"));
        return;
    }
    // The bytes are those the reply described; whether the reply may be
    // trusted is the signature's to say. A package it does not cover is not kept.
    const QString problem = PackageSignatureProblem(filePath, m_productId, m_latest.version, m_latest.fullSign);
    // No retry here: the digest has matched, so the same package would fail the same way. State 0
    // keeps the next download() from treating it as begun or checked.
    if (!problem.isEmpty()) {
        QFile::remove(filePath);
        QJsonObject state = readState();
        state.insert("updateState", 0);
        writeState(state);
        fail(QStringLiteral("签名校验失败: ") + problem);
        return;
    }
    QJsonObject state = readState();
    // Set only after digest and signature have both passed; download() skips the transfer on the
    // strength of it.
    state.insert("updateState", 2);
    writeState(state);
    info(QStringLiteral("校验通过"), false);
    emit downloadFinished(filePath);
}

// The package is checked again: nothing is unpacked or installed that does
// not carry the published digest and a good signature.
void CUpdater::upgrade() {
    info(QStringLiteral("解压中"), false);
    emit upgradeStart();
    const QString problem = packageProblem(m_packagePath);
    if (!problem.isEmpty()) {
        fail(problem);
        return;
    }
    // A timer left from an earlier call is stopped, since its id is about to be overwritten and
    // could no longer be killed.
    if (m_progressTimer) killTimer(m_progressTimer);
    m_progressTimer = startTimer(1000, Qt::CoarseTimer);
    m_progress = 0;
    // Local copies, so the work on the pool thread touches no member of the updater.
    const QString zipPath = m_packagePath;
    const QString folder = m_unpackDir;
    QPointer<CUpdater> self(this);
    QORA::ThreadPool::getInstance()->work([zipPath, folder] { return UnzipPackage(zipPath, folder); },
                                          [self](bool unpacked) {
                                              // The updater may be destroyed while the package is
                                              // being unpacked; the guarded pointer is then null
                                              // and the result is dropped.
                                              if (!self) return;
                                              if (!unpacked) {
                                                  self->killTimer(self->m_progressTimer);
                                                  self->m_progressTimer = 0;
                                                  self->fail(QStringLiteral("解压失败"));
                                                  return;
                                              }
                                              self->info(QStringLiteral("解压完成,开始升级"), false);
                                              self->doCover();
                                          });
}

void CUpdater::timerEvent(QTimerEvent* event) {
    // The progress is an estimate by time, not a measure of the unpacking: 0.05 more each second,
    // holding near 0.9 after about 18 ticks. Only doCover reports 1.0.
    if (event->timerId() != m_progressTimer || m_progress >= 0.9f) return;
    m_progress += 0.05f;
    emit upgradeProcess(m_progress);
}

void CUpdater::doCover() {
    QJsonObject state = readState();
    // The version and change log come from the state file, where download() saved them.
    m_localVersion = QVersionNumber::fromString(state.value("pVersion").toString());
    m_latest.changeLog = state.value("remarks").toString();
    // Both places the constructor reads from get the new version, so the next start finds it in
    // either.
    QSettings().setValue("version", m_localVersion.toString());
    WriteUpdateConfigVersion(m_appDir + QLatin1Char('/') + configName, m_localVersion.toString());
    AppendUpdateLog(m_logPath, m_latest.version, m_latest.changeLog);
    state.insert("pVersion", m_latest.version);
    // The package counts as used from here on; a later download() removes the file instead of
    // reusing it.
    state.insert("updateState", 0);
    writeState(state);
    info(QStringLiteral("稍后将自动重启,请等待"));
    killTimer(m_progressTimer);
    m_progressTimer = 0;
    m_progress = 1.0f;
    emit upgradeProcess(1.0f);
    emit upgradeEnd();
    // A nested event loop instead of a sleep, so the window can still paint the final progress and
    // the restart message during the delay.
    QEventLoop pause;
    QTimer::singleShot(restartDelayMs.load(), &pause, &QEventLoop::quit);
    pause.exec();
    const QString script = m_appDir + QStringLiteral("/cover.sh");
    if (!writeResource(coverResource, script)) return;
    // Detached, so the script outlives this process. It receives this process's id and the program
    // name, and runs in the application folder.
    QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {script, QString::number(QCoreApplication::applicationPid()), QString::fromLatin1(restartProgram)},
        m_appDir);
    QCoreApplication::quit();
}
