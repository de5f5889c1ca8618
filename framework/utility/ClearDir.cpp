#include "framework/utility/ClearDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace NWUTILITY {

namespace {

// Deletes what is inside the folder, files first, then each sub-folder once
// it is empty; readable and writable entries only. Links are never followed.
void clearInside(const QString& folder) {
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList folders;
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isSymLink()) {
            QFile::remove(entry.filePath());
        } else if (entry.isDir()) {
            folders << entry.filePath();
        } else if (entry.isReadable() && entry.isWritable()) {
            QFile::remove(entry.filePath());
        }
    }
    for (const QString& sub : folders) {
        const QFileInfo info(sub);
        if (!info.isReadable() || !info.isWritable()) continue;
        clearInside(sub);
        QDir().rmdir(sub);
    }
}

}  // namespace

void ClearDir(const QString& path, bool removeFolder) {
    if (path.isEmpty()) return;
    const QFileInfo folder(path);
    if (!folder.isDir() || folder.isRoot() || QDir(path).isRoot()) return;
    if (removeFolder) {
        // A linked folder goes as the link; its target is not ours.
        if (folder.isSymLink()) QFile::remove(path);
        else QDir(path).removeRecursively();
        return;
    }
    clearInside(path);
}

}  // namespace NWUTILITY
