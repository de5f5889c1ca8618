/*
 * Packs and unpacks folders through the ZipWorks library, fetching its instance for one operation
 * and releasing it afterwards. Unpacking first clears the target path. Failure texts are kept per
 * thread and written only on failure, so a later success leaves the older text in place.
 */
#include "framework/editorshared/CZip.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/tool/util/CZKTLStrTool.h"
#include "platform/zipworks/ZipWorks.h"

namespace EditorShared {

namespace {

thread_local QString g_lastError;

std::string systemPath(const QString& path) { return CZKTLStrTool::CvtWStrToAnsi(path.toStdWString()); }

// Removes what the path names; a link goes as the link, never its target.
bool clearTarget(const QString& path) {
    const QFileInfo target(path);
    if (path.isEmpty() || target.absoluteFilePath() == QDir::rootPath()) return false;
    // Links are tested before folders because QFileInfo::isDir follows a link: removeRecursively
    // would otherwise empty the folder it points to.
    if (target.isSymLink() || target.isFile()) return QFile::remove(path);
    if (target.isDir()) return QDir(path).removeRecursively();
    // Nothing exists under the path, so there is nothing to clear.
    return true;
}

}  // namespace

bool CZip::unZip(const QString& zipFile, const QString& targetFolder) {
    if (!clearTarget(targetFolder)) {
        g_lastError = "cannot clear the unzip folder " + targetFolder;
        qWarning().noquote() << g_lastError;
        return false;
    }
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    const bool unpacked = zip->UnZip(systemPath(zipFile), systemPath(targetFolder));
    // The library's error text is fetched before the instance is released.
    if (!unpacked) g_lastError = QString::fromStdString(ZipInterface::CZipWorks::GetLastErrorText());
    ZipInterface::CZipWorks::ReleaseInstance();
    return unpacked;
}

bool CZip::zip(const QString& sourceFolder, const QString& zipFile) {
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    const bool packed = zip->Zip(systemPath(sourceFolder), systemPath(zipFile));
    if (!packed) g_lastError = QString::fromStdString(ZipInterface::CZipWorks::GetLastErrorText());
    ZipInterface::CZipWorks::ReleaseInstance();
    return packed;
}

QString CZip::lastError() { return g_lastError; }

}  // namespace EditorShared
