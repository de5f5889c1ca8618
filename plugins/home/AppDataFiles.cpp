/*
 * Reads and writes whole files below the running program's folder. ReadAllText and WriteAllBytes
 * compare the resolved path with the resolved data folder and refuse, with a warning, whatever
 * lies outside. WriteFileBytes does no such check, so its caller answers for the path.
 */
#include "plugins/home/AppDataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace HalvoEditor {

namespace {

// The path with "." and ".." steps and the links of its existing part
// resolved, so that neither can lead out of the data folder.
QString Resolved(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList missing;
    // Climbs to the nearest existing folder, because canonicalFilePath returns an empty string for
    // a missing path. For data/a/b.txt with only data present, missing becomes "a", "b.txt" and is
    // joined to the resolved data folder.
    while (!info.exists() && !info.isRoot() && info.fileName() != QString()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    const QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return missing.isEmpty() ? base : base + "/" + missing.join('/');
}

bool InsideDataFolder(const QString& path) {
    const QString root = Resolved(GetAppDataDir());
    const QString resolved = Resolved(path);
    // The added slash keeps a sibling such as "database" from passing as "data"; the data folder
    // itself is refused too.
    if (resolved.startsWith(root + "/")) return true;
    qWarning().noquote() << "refused file " + path + ": outside " + GetAppDataDir();
    return false;
}

void WarnOpenFailed(const QFile& file) {
    qWarning().noquote() << "open file " + file.fileName() + "failed:" + file.errorString();
}

}  // namespace

QString GetAppDir() { return QDir(QCoreApplication::applicationDirPath()).absolutePath(); }

QString GetAppDataDir() { return GetAppDir() + "/data"; }

bool ReadAllText(const QString& path, QString& text) {
    if (!InsideDataFolder(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WarnOpenFailed(file);
        return false;
    }
    const QByteArray bytes = file.readAll();
    text = QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
    return true;
}

bool WriteAllBytes(const QString& path, const QByteArray& bytes) {
    return InsideDataFolder(path) && WriteFileBytes(path, bytes);
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        WarnOpenFailed(file);
        return false;
    }
    file.write(bytes);
    return true;
}

}  // namespace HalvoEditor
