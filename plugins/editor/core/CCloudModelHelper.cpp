/*
 * Moves a model from the service to disk and from disk into the open project. A download takes two
 * requests, one for the archive's address and one for the archive, which is then compared with its
 * md5 and unpacked; a thumbnail takes a single request. Requests answer through callbacks that
 * hold the entry by QPointer, because the list may delete it meanwhile, while an import runs
 * inside the call. For a model "Tree" the archive and the thumbnail lie in "Tree" under the
 * library root and the unpacked files in "Tree/Tree". Names from the service become paths through
 * libraryPath.
 */
#include "plugins/editor/core/CCloudModelHelper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/model/CZKDBModCluster.h"
#include "framework/utility/ConfinedPath.h"
#include "platform/zipworks/ZipWorks.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CModelInfo.h"
#include "plugins/editor/core/ModelLibraryRecords.h"

namespace Terrix {

namespace {

constexpr int kImportPercent = 35;

// Hashes the archive from disk, so pieces that were not written show up too. An unreadable file
// counts as a mismatch, and the hex digits are compared without regard to case.
bool sameMd5(const QString& archive, const QString& md5) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) return false;
    return QString::fromLatin1(hash.result().toHex()).compare(md5, Qt::CaseInsensitive) == 0;
}

}  // namespace

QUrl CCloudModelHelper::templateUrl(const QString& request) {
    // Both application properties are read again for every request; the token goes into the query encoded.
    const QCoreApplication* app = QCoreApplication::instance();
    // A request must contain "%1". Encoding keeps characters such as "&" or "+" in the token from
    // changing the query, and arg does not search the inserted text, so an encoded "%2B" is not
    // taken for a place marker.
    return QUrl(app->property("serverAddr").toString() + QStringLiteral("/v1.0/service/rf/template/") +
                request.arg(QString::fromLatin1(QUrl::toPercentEncoding(app->property("token").toString()))));
}

// Null when the proxy manager is not registered or no project is open; callers test for it.
ZKSmartDB::IZKDBProj* CCloudModelHelper::currentProject() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return current ? current->GetProject() : nullptr;
}

ZKSmartDB::IZKDBProjMgr* CCloudModelHelper::projectManager() {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    return director ? director->GetProjMgr() : nullptr;
}

void CCloudModelHelper::downloadThumbnail(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir) {
    const QString url = entry->record().thumbnailPath;
    // An entry without a web address for its thumbnail keeps the icon it has.
    if (!isWebUrl(url)) return;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QPointer<CModelInfo> target(entry);
    connect(reply, &QNetworkReply::finished, this, [reply, target, cloudDir] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qWarning() << "download Thumbnail error:" << reply->errorString();
            return;
        }
        if (!target) return;
        // Name and file name are read when the reply arrives, so they are those of the record the
        // entry holds by then.
        const QString name = target->name();
        const QString fileName = target->record().thumbnailName;
        if (!isPathElement(name) || !isPathElement(fileName)) return;
        QString folder;
        QString path;
        // The second path is built on the result of the first: the thumbnail must stay inside the
        // model's folder, and that inside the library. No folder is made before both have passed.
        if (!libraryPath(cloudDir, name, folder) || !libraryPath(folder, fileName, path)) return;
        if (!QDir().mkpath(folder)) return;
        // The icon is set after the whole file has been written, so the view is not pointed at a
        // missing or partial picture.
        if (writeFile(path, reply->readAll())) target->setIcon(QUrl::fromLocalFile(path));
    });
}

// False means that nothing was started and ended will not be called, which the caller's count of
// pending downloads relies on.
bool CCloudModelHelper::downloadModel(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir,
                                      DownloadEnd ended) {
    if (entry->isDownloading()) return false;
    if (!isPathElement(entry->name()) || !isPathElement(entry->record().filename)) {
        qWarning() << "model name not usable as a folder:" << entry->name() << entry->record().filename;
        return false;
    }
    // The callback outlives this call and a manager cannot be copied, so a pointer is captured.
    // The manager must live as long as the requests made here.
    QNetworkAccessManager* manager = &network;
    requestDownloadPath(
        entry, network,
        [this, manager, cloudDir, ended](CModelInfo* model) { downloadModelFile(model, *manager, cloudDir, ended); },
        [ended](CModelInfo* model, const QString& reason) { ended(model, false, reason); });
    return true;
}

// First of the two requests of a download. On success it stores the archive's address in the
// entry's record, where downloadModelFile reads it, and calls next; failed may be empty, but next
// must be set.
void CCloudModelHelper::requestDownloadPath(CModelInfo* entry, QNetworkAccessManager& network, Completion next,
                                            Failure failed) {
    QNetworkRequest request(templateUrl(QStringLiteral("download?access_token=%1")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The service takes a list of ids, here with one element: id "42" is sent as an array holding
    // that one string.
    const QByteArray body = QJsonDocument(QJsonArray{entry->record().id}).toJson(QJsonDocument::Indented);
    QNetworkReply* reply = network.post(request, body);
    QPointer<CModelInfo> target(entry);
    connect(reply, &QNetworkReply::finished, this, [reply, target, next, failed] {
        reply->deleteLater();
        // The pointer turns null when the entry was deleted during the request, for example by
        // pruning.
        if (!target) return;
        const auto fail = [&](const QString& reason) {
            if (failed) failed(target, reason);
        };
        if (reply->error() != QNetworkReply::NoError) {
            qWarning() << "requestDownloadPath error" << reply->errorString();
            return fail(reply->errorString());
        }
        QString path;
        QString error;
        if (!parseDownloadPath(reply->readAll(), path, error)) {
            qWarning() << "parse json failed:" << error;
            return fail(error);
        }
        // The address comes out of the reply's text, so it is tested before a request is made with
        // it.
        if (!isWebUrl(path)) return fail(QStringLiteral("the archive's address is no web address: ") + path);
        target->record().path = path;
        next(target);
    });
}

void CCloudModelHelper::downloadModelFile(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir,
                                          DownloadEnd ended) {
    QString folder;
    QString zipPath;
    QString unzipDir;
    // For "Tree" with "tree.zip" this gives "Tree", "Tree/tree.zip" and "Tree/Tree" under the
    // library folder. All three are settled before anything is written or deleted.
    if (!libraryPath(cloudDir, entry->name(), folder) || !libraryPath(folder, entry->record().filename, zipPath) ||
        !libraryPath(folder, entry->name(), unzipDir)) {
        if (ended) ended(entry, false, QStringLiteral("the model's names lead out of the library folder"));
        return;
    }
    entry->setIsDownloading(true);
    QDir().mkpath(folder);
    // The pieces are appended as they arrive, so an older archive of that name would stay at the
    // front of the new one and spoil it.
    if (QFileInfo(zipPath).isFile()) QFile::remove(zipPath);
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(entry->record().path)));
    QPointer<CModelInfo> target(entry);
    // 5,000,000 of 20,000,000 bytes give 25; the conversion to int cuts fractions, so 99.9 shows
    // as 99.
    connect(reply, &QNetworkReply::downloadProgress, this, [target](qint64 received, qint64 total) {
        // An unknown total leaves the percentage where it is.
        if (target && total > 0) target->setPercent(int(double(received) * 100.0 / double(total)));
    });
    // Writes the archive piece by piece instead of holding it in memory. The file is closed at the
    // end of each call, so the finished handler can open it by name.
    connect(reply, &QNetworkReply::readyRead, this, [reply, zipPath] {
        QFile file(zipPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qWarning() << "open file failed: " << zipPath << file.errorString();
            // Reads the piece and drops it, so the data does not pile up in the reply. The gap
            // then fails the md5 comparison when the record has one.
            reply->readAll();
            return;
        }
        file.write(reply->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, target, zipPath, unzipDir, ended] {
        reply->deleteLater();
        if (!target) return;
        target->setPercent(100);
        QString error;
        const QString md5 = target->record().md5;
        // Three things can keep this false: a failed transfer, a differing md5 or a failed
        // unpacking. A record without an md5 skips the comparison, and error holds the reason for
        // the caller.
        bool unpacked = false;
        const bool transferred = reply->error() == QNetworkReply::NoError;
        if (!transferred)
            error = reply->errorString();
        else if (!md5.isEmpty() && !sameMd5(zipPath, md5))
            error = QStringLiteral("the archive does not match its md5");
        else
            unpacked = unzipFile(zipPath, unzipDir, error);
        if (!unpacked) {
            qWarning() << (transferred ? "unzip failed" : "download failed") << zipPath << error;
            // Back in ModelInCloud, the entry can be downloaded again with a click.
            target->setState(CModelInfo::ModelInCloud);
            target->setPercent(0);
            target->setIsDownloading(false);
        } else {
            target->setState(CModelInfo::ModelInLocal);
            target->setPercent(100);
            target->setIsDownloading(false);
        }
        // Called last, when state and flags are settled, because the callback may import the model
        // at once. A refresh passes no callback.
        if (ended) ended(target, unpacked, error);
    });
}

void CCloudModelHelper::refreshDownloadedModel(CModelInfo* entry, const QJsonObject& item,
                                               QNetworkAccessManager& network, const QString& cloudDir) {
    // Must be a copy taken before setRecord, since the rest of the method compares the old values
    // with the new ones.
    const ModelRecord oldRecord = entry->record();
    const ModelRecord newRecord = recordFromJson(item);
    // Set before any request, because downloadThumbnail and requestDownloadPath read address,
    // names and id from the entry.
    entry->setRecord(newRecord);
    const bool md5Changed = newRecord.md5 != oldRecord.md5;
    // The old names came from the service too: what they name is touched only inside the library's folder.
    // An entry listed for the first time has no old names.
    const auto oldPath = [](const QString& folder, const QString& name, QString& path) {
        return !name.isEmpty() && libraryPath(folder, name, path);
    };
    QString base;
    QString thumbnail;
    QString archive;
    // The later lookups build on this folder: if the old name is empty or refused, thumbnail and
    // archive both count as unknown and are fetched again.
    const bool inFolder = oldPath(cloudDir, oldRecord.name, base);
    const bool thumbnailKnown = inFolder && oldPath(base, oldRecord.thumbnailName, thumbnail);
    const bool archiveKnown = inFolder && oldPath(base, oldRecord.filename, archive);
    const bool thumbnailRenamed = newRecord.thumbnailName != oldRecord.thumbnailName;
    if (!thumbnailKnown || !QFileInfo(thumbnail).isFile() || md5Changed || thumbnailRenamed) {
        // Under a new name the old picture would stay behind, so it is removed. Under the same
        // name the download overwrites it.
        if (thumbnailKnown && thumbnailRenamed && isPathElement(oldRecord.thumbnailName)) QFile::remove(thumbnail);
        downloadThumbnail(entry, network, cloudDir);
    }
    // An archive on disk with an unchanged md5 is kept, even if the service now gives it another
    // file name. A missing archive or a changed md5 leads to a download, unless one is already
    // running.
    if ((archiveKnown && QFileInfo(archive).isFile() && !md5Changed) || entry->isDownloading()) return;
    if (!isPathElement(entry->name()) || !isPathElement(newRecord.filename)) return;
    QNetworkAccessManager* manager = &network;
    // Runs without callbacks: the files on disk are replaced, but nothing is imported and the user
    // sees no message; failures go to the log.
    requestDownloadPath(
        entry, network,
        [this, manager, cloudDir](CModelInfo* model) { downloadModelFile(model, *manager, cloudDir, DownloadEnd()); },
        Failure());
}

// Category 10 is imported as a LOD model, any other as glTF. The work is finished on return, and
// done is called on success alone, so a caller that must act either way does so after the call.
void CCloudModelHelper::importModel(CModelInfo* entry, const QString& root, const Completion& done) {
    if (entry->category() == 10) return importLodModel(entry, root, done);
    const QString gltfPath = findGltfFile(root, entry->name());
    if (gltfPath.isEmpty()) {
        qWarning() << "找不到gltf路径" << entry->name();
        return;
    }
    importFound(entry, root, gltfPath, false, done);
}

void CCloudModelHelper::importLodModel(CModelInfo* entry, const QString& root, const Completion& done) {
    const QString modlod = findModlodFile(root, entry->name());
    if (modlod.isEmpty()) {
        qWarning() << "找不到LodModel路径" << entry->name();
        return;
    }
    // The LOD import takes the folder that holds "modlod.json", not the file: for
    // "Tree/Tree/modlod.json" it is given "Tree/Tree".
    importFound(entry, root, QFileInfo(modlod).absolutePath(), true, done);
}

void CCloudModelHelper::importFound(CModelInfo* entry, const QString& root, const QString& source, bool lod,
                                    const Completion& done) {
    ZKSmartDB::IZKDBProj* project = currentProject();
    // Without an open project the entry is left as it was, and done is not called.
    if (!project) return;
    entry->setIsImporting(true);
    // A fixed mark for an import under way, since the import call reports no progress of its own.
    entry->setPercent(kImportPercent);
    ZKSmartDB::CZKDBMod* mod = lod ? project->ImportLodCluster(source.toStdWString())
                                   : project->ImportGltfFile(source.toStdWString(), L"CLUSTER");
    if (!mod) {
        qWarning() << (lod ? "ImportLodModel failed:" : "ImportGltf failed:") << source;
        // This state takes the entry out of the downloaded ones that saveCloudCache writes.
        entry->setState(CModelInfo::ModelImportError);
        entry->setIsImporting(false);
        return;
    }
    QString folder;
    QString preview;
    // The preview picture is optional: a refused path or an object of another class leaves it
    // unset, and the import still counts as successful.
    if (libraryPath(root, entry->name(), folder) && libraryPath(folder, entry->record().thumbnailName, preview))
        if (auto* cluster = dynamic_cast<ZKSmartDB::CZKDBModCluster*>(mod))
            cluster->SetLocalPreviewImagePath(preview.toStdWString());
    // presentTemplates in the controller looks for this very mark to see which templates a project
    // already has, so the two texts must stay equal.
    mod->SetValue(L"pa_fbxType", L"FBX_IMPTemplate");
    mod->SetValue(L"Param_Name", entry->name().toStdWString());
    mod->RebuildDraw();
    // The import has filed the object in the project already; filing it again would free it.
    entry->setIsImporting(false);
    // The new GUID replaces that of any earlier import. It is held in memory here; the controller
    // writes it to its lists afterwards.
    entry->setModId(QString::fromStdWString(mod->GetGuid().GetText()));
    entry->setState(CModelInfo::ModelInLocal);
    if (done) done(entry);
}

bool CCloudModelHelper::unzipFile(const QString& archive, const QString& destination, QString& error) {
    // Files of an older version left here could be found by findFileRecursive in place of the new
    // ones. The archive lies beside this folder, not in it, so it survives the clearing.
    removePath(destination);
    if (!QDir().mkpath(destination)) {
        error = QStringLiteral("cannot make ") + destination;
        return false;
    }
    // The whole archive is checked before anything is written: names that are
    // absolute or climb out with "..", links and the like refuse it.
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    if (zip->UnZip(archive.toStdString(), destination.toStdString())) return true;
    error = QString::fromStdString(ZipInterface::CZipWorks::GetLastErrorText());
    // Removes what was unpacked before the failure, so half a model is not found by a later
    // import.
    removePath(destination);
    return false;
}

void CCloudModelHelper::removePath(const QString& path) {
    const QFileInfo info(path);
    // Links are tested first because isDir follows them: a link to a folder is to be removed
    // itself, not the contents it points to. A path that does not exist passes both tests and
    // nothing happens.
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

bool CCloudModelHelper::writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "open file " << path << "failed:" << file.errorString();
        return false;
    }
    // A short write, as on a full disk, counts as a failure, although the partial file stays.
    return file.write(bytes) == bytes.size();
}

QString CCloudModelHelper::findGltfFile(const QString& root, const QString& name) {
    QString folder;
    QString found;
    if (!libraryPath(root, name, folder)) return {};
    // The search covers the whole model folder, so it finds the file at any depth of the unpacked
    // archive. Empty text stands both for a refused name and for no match.
    return findFileRecursive(folder, {QStringLiteral("*.gltf")}, found) ? found : QString();
}

QString CCloudModelHelper::findModlodFile(const QString& root, const QString& name) {
    QString folder;
    QString found;
    if (!libraryPath(root, name, folder)) return {};
    return findFileRecursive(folder, {QStringLiteral("modlod.json")}, found) ? found : QString();
}

// Joins a name to a folder and refuses a result that leads out of it. The refusal goes to the log,
// so callers need only test the result; path is to be used on true alone.
bool CCloudModelHelper::libraryPath(const QString& folder, const QString& name, QString& path) {
    QString refusal;
    if (NWUTILITY::ConfinedPath(folder, name, path, refusal)) return true;
    qWarning().noquote() << "model library: " + refusal;
    return false;
}

bool CCloudModelHelper::findFileRecursive(const QString& folder, const QStringList& filters, QString& found) {
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(filters, QDir::Files | QDir::NoDotAndDotDot);
    // Files of the folder itself win over those deeper down: "Tree/b.gltf" is taken before
    // "Tree/a/a.gltf". With several matches in one folder the first in the directory's sort order
    // is used.
    if (!files.isEmpty()) {
        found = files.first().absoluteFilePath();
        return true;
    }
    // Links to folders are left out, since one that points back to a parent would make the
    // recursion endless.
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& sub : folders)
        if (findFileRecursive(sub.absoluteFilePath(), filters, found)) return true;
    return false;
}

}  // namespace Terrix
