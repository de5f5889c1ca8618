/*
 * Answers questions about paths and files by handing each call to QUrl, QFileInfo, QDir or QFile,
 * with no state kept between calls.
 */
#include "plugins/home/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HalvoEditor {

QString Tools::toLocalFile(QString urlStr) const { return toLocalFile(QUrl(urlStr, QUrl::TolerantMode)); }

QString Tools::toLocalFile(QUrl url) const { return url.isLocalFile() ? url.toLocalFile() : QString(); }

QUrl Tools::fromLocalFile(QString file) const { return QUrl::fromLocalFile(file); }

bool Tools::isExist(QString file) const { return QFileInfo::exists(file); }

QString Tools::filePath(QString file) const { return QFileInfo(file).filePath(); }

QString Tools::absoluteFilePath(QString file) const { return QFileInfo(file).absoluteFilePath(); }

// Resolves symbolic links, and is therefore empty for a file that does not exist.
QString Tools::canonicalFilePath(QString file) const { return QFileInfo(file).canonicalFilePath(); }

QString Tools::fileName(QString file) const { return QFileInfo(file).fileName(); }

QString Tools::baseName(QString file) const { return QFileInfo(file).baseName(); }

// For "a.tar.gz" this is "a.tar" and baseName "a"; completeSuffix is "tar.gz" and suffix "gz".
QString Tools::completeBaseName(QString file) const { return QFileInfo(file).completeBaseName(); }

QString Tools::suffix(QString file) const { return QFileInfo(file).suffix(); }

QString Tools::bundleName(QString file) const { return QFileInfo(file).bundleName(); }

QString Tools::completeSuffix(QString file) const { return QFileInfo(file).completeSuffix(); }

QString Tools::path(QString file) const { return QFileInfo(file).path(); }

QString Tools::absolutePath(QString file) const { return QFileInfo(file).absolutePath(); }

bool Tools::mkdir(QString file) const { return QDir().mkdir(file); }

bool Tools::mkpath(QString file) const { return QDir().mkpath(file); }

// An empty result means either an empty file or one that could not be opened.
QByteArray Tools::readLittleFile(QString file) const {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A URL that is not local stays as an empty string, so indexes match those of urls.
QStringList Tools::toLocalFileList(QList<QUrl> urls) const {
    QStringList files;
    for (const QUrl& url : urls) files.append(toLocalFile(url));
    return files;
}

bool Tools::checkOrCreatePath(QString path) const { return QFileInfo(path).isDir() || QDir().mkpath(path); }

}  // namespace HalvoEditor
