/*
 * Unpacks a package into the job's folder, checks that it holds a model and an attribute database,
 * and packs just those files into a new archive of the same name there. OnStartRepackage stores
 * the job and GetUploadFile emits the one finishing signal, whatever the outcome. A failure is
 * passed along as its reason text, and an empty reason means success.
 */
#include "plugins/home/CVxmRepackageWorker.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

#include "framework/editorshared/CZip.h"

namespace HalvoEditor {

namespace {

// Job folders are named after alias guids, which must not name another folder.
bool IsJobName(const QString& aliasGuid) {
    // fromString also accepts the 38-character form in braces; the length leaves only the bare
    // one, and the null guid is refused.
    return aliasGuid.size() == 36 && !QUuid::fromString(aliasGuid).isNull();
}

}  // namespace

void CVxmRepackageWorker::OnStartRepackage(QString aliasGuid, QString vxmPath) {
    m_busy = true;
    m_aliasGuid = aliasGuid;
    m_vxmPath = vxmPath;
    // The finished signal goes out in here, so directly connected slots still see m_busy set.
    GetUploadFile();
    m_busy = false;
}

void CVxmRepackageWorker::GetUploadFile() {
    const QString reason = Repackage();
    emit sigRepackageFinished(m_aliasGuid, reason.isEmpty(), reason);
}

QString CVxmRepackageWorker::Repackage() const {
    const QFileInfo package(m_vxmPath);
    if (!package.isFile()) return "the package " + m_vxmPath + " does not exist";
    if (!IsJobName(m_aliasGuid)) return "the job id " + m_aliasGuid + " is no guid";
    const QString jobDir = m_workRoot + "/" + m_aliasGuid;
    if (!EditorShared::CZip::unZip(m_vxmPath, jobDir))
        return "cannot unpack " + package.fileName() + ": " + EditorShared::CZip::lastError();

    // Only the top level counts; names match without regard to case.
    const QFileInfoList members = QDir(jobDir).entryInfoList(
        {"*.zkg", "*.zkim", "*.hsf"}, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    auto holds = [&members](const QStringList& suffixes) {
        return std::any_of(members.begin(), members.end(), [&](const QFileInfo& member) {
            return suffixes.contains(member.suffix().toLower());
        });
    };
    if (!holds({"zkg", "hsf"}))
        return package.fileName() + " holds no native model (.zkg) or HSF file at its top level";
    if (!holds({"zkim"})) return package.fileName() + " holds no attribute database (.zkim) at its top level";

    // A folder of their own keeps the package's other files, and the new archive itself, out of
    // what is packed.
    const QString unzipDir = jobDir + "/vxmunzip";
    if (!QDir().mkpath(unzipDir)) return "cannot create " + unzipDir;
    for (const QFileInfo& member : members)
        if (!QFile::rename(member.filePath(), unzipDir + "/" + member.fileName()))
            return "cannot move " + member.fileName() + " out of the unpacked package";
    if (!EditorShared::CZip::zip(unzipDir, jobDir + "/" + package.fileName()))
        return "cannot pack " + package.fileName() + ": " + EditorShared::CZip::lastError();
    return {};
}

}  // namespace HalvoEditor
