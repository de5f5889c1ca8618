/*
 * Thin, stateless wrappers that hand QML's calls to QUrl, QFileInfo, QDir and QFile, reporting
 * failure through an empty value or false.
 */
#include "framework/utility/QmlFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace NWUTILITY {

QString QmlFileTools::toLocalFile(QString urlStr) const { return toLocalFile(QUrl(urlStr, QUrl::TolerantMode)); }

// A URL of another scheme, such as http, gives an empty string.
QString QmlFileTools::toLocalFile(QUrl url) const { return url.isLocalFile() ? url.toLocalFile() : QString(); }

QUrl QmlFileTools::fromLocalFile(QString file) const { return QUrl::fromLocalFile(file); }

bool QmlFileTools::isExist(QString file) const { return QFileInfo::exists(file); }

QString QmlFileTools::filePath(QString file) const { return QFileInfo(file).filePath(); }

QString QmlFileTools::absoluteFilePath(QString file) const { return QFileInfo(file).absoluteFilePath(); }

// Empty when the file does not exist, since links are resolved on disk.
QString QmlFileTools::canonicalFilePath(QString file) const { return QFileInfo(file).canonicalFilePath(); }

QString QmlFileTools::fileName(QString file) const { return QFileInfo(file).fileName(); }

// Cuts at the first dot, completeBaseName at the last: "plan.v2.json" gives "plan" and "plan.v2",
// while suffix gives "json" and completeSuffix "v2.json".
QString QmlFileTools::baseName(QString file) const { return QFileInfo(file).baseName(); }

QString QmlFileTools::completeBaseName(QString file) const { return QFileInfo(file).completeBaseName(); }

QString QmlFileTools::suffix(QString file) const { return QFileInfo(file).suffix(); }

QString QmlFileTools::bundleName(QString file) const { return QFileInfo(file).bundleName(); }

QString QmlFileTools::completeSuffix(QString file) const { return QFileInfo(file).completeSuffix(); }

QString QmlFileTools::path(QString file) const { return QFileInfo(file).path(); }

QString QmlFileTools::absolutePath(QString file) const { return QFileInfo(file).absolutePath(); }

// Needs an existing parent folder; mkpath creates missing parents as well.
bool QmlFileTools::mkdir(QString file) const { return QDir().mkdir(file); }

bool QmlFileTools::mkpath(QString file) const { return QDir().mkpath(file); }

// An empty result means either an empty file or one that could not be opened.
QByteArray QmlFileTools::readLittleFile(QString file) const {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A URL that is not a local file leaves an empty string, so positions match those of the list
// passed in.
QStringList QmlFileTools::toLocalFileList(QList<QUrl> urls) const {
    QStringList files;
    for (const QUrl& url : urls) files.append(toLocalFile(url));
    return files;
}

bool QmlFileTools::checkOrCreatePath(QString path) const { return QFileInfo(path).isDir() || QDir().mkpath(path); }

}  // namespace NWUTILITY
