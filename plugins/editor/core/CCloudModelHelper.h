#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QJsonObject;
class QNetworkAccessManager;

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace Terrix {

class CModelInfo;

// The model library's transfers, files and imports. It is the context object
// of every connection to a network reply, so those end with its owner.
class CCloudModelHelper : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(CModelInfo*)>;
    // After a transfer: whether the archive arrived and was unpacked, and why not.
    using DownloadEnd = std::function<void(CModelInfo*, bool unpacked, const QString& reason)>;
    using Failure = std::function<void(CModelInfo*, const QString& reason)>;

    // Fetches the thumbnail into cloudDir/name/thumbnailName and shows it as the icon.
    void downloadThumbnail(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir);
    // Asks for the archive's address, then downloads and unpacks it; false when
    // nothing started (already downloading, or a name unusable as a folder).
    // ended runs once for a started download, also when it ends early.
    bool downloadModel(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir, DownloadEnd ended);
    // Stores the archive's address in the record and runs next; failed runs, with the reason, when there is none.
    void requestDownloadPath(CModelInfo* entry, QNetworkAccessManager& network, Completion next, Failure failed);
    void downloadModelFile(CModelInfo* entry, QNetworkAccessManager& network, const QString& cloudDir,
                           DownloadEnd ended);
    // Takes a new list item of a downloaded entry: a changed thumbnail or model is fetched again.
    void refreshDownloadedModel(CModelInfo* entry, const QJsonObject& item, QNetworkAccessManager& network,
                                const QString& cloudDir);

    // Imports the unpacked model below root/name into the current project as a template.
    void importModel(CModelInfo* entry, const QString& root, const Completion& done);
    void importLodModel(CModelInfo* entry, const QString& root, const Completion& done);

    // Unpacks the archive into a fresh destination; on any failure the destination is removed.
    static bool unzipFile(const QString& archive, const QString& destination, QString& error);
    // A file, or a folder with everything in it; other paths are left alone.
    static void removePath(const QString& path);
    static bool writeFile(const QString& path, const QByteArray& bytes);
    static QString findGltfFile(const QString& root, const QString& name);
    static QString findModlodFile(const QString& root, const QString& name);
    // Depth first, a folder's own files before its subfolders.
    static bool findFileRecursive(const QString& folder, const QStringList& filters, QString& found);
    // The path of a name the service gave inside folder; false, with the reason logged, when it leads out.
    static bool libraryPath(const QString& folder, const QString& name, QString& path);

    // The address of the library's request, its "%1" replaced by the login token.
    static QUrl templateUrl(const QString& request);
    // The database project of the current project, and the database's project manager; null without them.
    static ZKSmartDB::IZKDBProj* currentProject();
    static ZKSmartDB::IZKDBProjMgr* projectManager();

private:
    void importFound(CModelInfo* entry, const QString& root, const QString& source, bool lod, const Completion& done);
};

}  // namespace Terrix
