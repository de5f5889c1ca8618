/*
 * Starts the model database once and then imports project-data, DWG and FBX files into new
 * projects. Each request slot only fills an ImportJob with its texts, project type and import
 * call; RunImport carries it through checks, project creation, import and save, and reports by
 * Reply. The slots run one after another on the worker thread, so the database pointer and the
 * shared memory are used without locks. onInit has to come first: until it succeeds, requests are
 * answered with a failure.
 */
#include "conversion/converter/CConverter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "conversion/converter/ConverterLog.h"
#include "conversion/converter/ConverterProjects.h"
#include "conversion/protocol/ConvertProtocol.h"
#include "core/db/base/IZKDBDirector.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

namespace NWConverter {

namespace {

using ConvertProtocol::ConvertState;

const QString kSourceTypeKey = QStringLiteral("editor_import_source_type");

// Only two fields vary. setProjInfo follows projectData, and minTileLevel is 3 with
// performanceFirst, otherwise 1.
ZKSmartDB::SZKDBImptZkgOpt ImportOptions(bool projectData, bool performanceFirst) {
    ZKSmartDB::SZKDBImptZkgOpt options;
    options.createNorm = 0;
    options.setProjInfo = projectData ? 1 : 0;
    options.minTileLevel = performanceFirst ? 3 : 1;
    options.threadCount = 7;
    options.reservedValue = 1;
    options.flattenZ = 1;
    return options;
}

}  // namespace

// Runs after the application object exists, which applicationDirPath needs. The shared memory is
// made a child of this object, so moveToThread takes it along to the worker thread.
CConverter::CConverter()
    : m_zkgRoot(QCoreApplication::applicationDirPath() + QStringLiteral("/zkgData")),
      m_dataRoot(QCoreApplication::applicationDirPath() + QStringLiteral("/data")),
      m_levelModel(QStringLiteral("levelModel"), this) {
}

// Runs on the worker thread, which did the database work.
CConverter::~CConverter() {
    if (m_directorStarted) ZKSmartDB::FreeIDBDirector();
}

void CConverter::onInit(const QString& serverAddress, const QString& token, const QString& strCookie) {
    ZKIM::CZKIMGeoModelConfig::InitGeoModel();
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    // Set before InitProjMgr is tried, so that the destructor frees the director after a failed
    // start too.
    m_directorStarted = true;
    if (!director->InitProjMgr(serverAddress.toStdWString())) {
        NWCONVERTER_CRITICAL << "InitProjMgr failed "
                             << QString::fromStdWString(static_cast<ZKSmartDB::CZKDBDirector*>(director)->GetLastError());
        emit readyInit(false);
        return;
    }
    ZKSmartDB::IZKDBProjMgr* projMgr = director->GetProjMgr();
    ZKSmartDB::CZKDBNetAccess* net = projMgr->GetNetAccess();
    net->SetCookie(strCookie.toStdWString());
    // Assigned only after InitProjMgr succeeded: a null m_projMgr is how the conversion slots know
    // that the database is not running.
    m_projMgr = projMgr;
    m_projMgr->SetUpdateOnOpen(false);
    net->LoginByToken(token.toStdWString());
    emit readyInit(true);
}

// levelPerformanceFirst affects the options only together with isLevelModel: false and true give
// minTileLevel 1, true and true give 3. The project type and the import call both follow
// isLevelModel and have to stay in step, 3DTILES with ImportVxmAsTiles and MODEL with
// ImportVxmAsModel.
void CConverter::onConvertVxm(const QString& uid, const QString& vxmFilePath, bool isLevelModel,
                              bool levelPerformanceFirst) {
    ImportJob job;
    job.request = ConvertProtocol::ConvertRequest::vxm(uid, vxmFilePath, 0);
    job.request.levelModel = isLevelModel;
    job.request.levelPerformanceFirst = levelPerformanceFirst;
    job.notFoundText = "file not exist. file:";
    job.startText = "NewProj";
    job.projectFailedText = "NewProj failed";
    job.importFailedText = "ImportVxmToBatch failed";
    job.projectType = isLevelModel ? QStringLiteral("3DTILES") : QStringLiteral("MODEL");
    job.levelModel = isLevelModel;
    const ZKSmartDB::SZKDBImptZkgOpt options = ImportOptions(true, isLevelModel && levelPerformanceFirst);
    const std::wstring path = vxmFilePath.toStdWString();
    job.import = [isLevelModel, levelPerformanceFirst, options, path](ZKSmartDB::IZKDBProj& proj,
                                                                      const QString& name) {
        if (isLevelModel) {
            NWCONVERTER_INFO << "ImportVxmTo3DTiles " << name << ' ' << levelPerformanceFirst;
            return proj.ImportVxmAsTiles(path, options, nullptr);
        }
        NWCONVERTER_INFO << "ImportVxmToBatch " << name;
        return proj.ImportVxmAsModel(path, options, nullptr);
    };
    RunImport(job);
}

// Imports without project data, so setProjInfo is 0 and minTileLevel 1, and marks the project's
// source as dwg.
void CConverter::onConvertDwg(const QString& projGuid, const QString& dwgFilePath) {
    ImportJob job;
    job.request = ConvertProtocol::ConvertRequest::dwg(projGuid, dwgFilePath);
    job.notFoundText = "onConvertDwg file not exist. file:";
    job.startText = "onConvertDwg:  NewProj";
    job.projectFailedText = "onConvertDwg NewProj failed";
    job.importFailedText = "onConvertDwg ImportDwg failed";
    job.projectType = QStringLiteral("DWG");
    job.sourceType = QStringLiteral("dwg");
    job.saveLogBeforeSourceType = true;
    const ZKSmartDB::SZKDBImptZkgOpt options = ImportOptions(false, false);
    const std::wstring path = dwgFilePath.toStdWString();
    job.import = [options, path](ZKSmartDB::IZKDBProj& proj, const QString&) { return proj.ImportDwg(path, options); };
    RunImport(job);
}

// Makes a 3DTILES project as a level model does, but leaves job.levelModel false, so no shared
// memory is created for it. This import takes no options.
void CConverter::onConvertFBX(const QString& projGuid, const QString& strFilePath) {
    ImportJob job;
    job.request = ConvertProtocol::ConvertRequest::fbx(projGuid, strFilePath);
    job.notFoundText = "onConvertFBX file not exist. file:";
    job.startText = "onConvertFBX:  NewProj";
    job.projectFailedText = "onConvertFBX NewProj failed";
    job.importFailedText = "ImportFBXToBatch failed";
    job.projectType = QStringLiteral("3DTILES");
    job.sourceType = QStringLiteral("fbx");
    const std::wstring path = strFilePath.toStdWString();
    job.import = [path](ZKSmartDB::IZKDBProj& proj, const QString&) { return proj.Import3DFileList(path); };
    RunImport(job);
}

// Sends exactly one closing reply on each return path, ConvertFailed or Converted, because App
// counts its pending requests down by final replies. A new early return needs a Reply as well. The
// checks up front fail without a Converting reply; after them Converting comes first.
void CConverter::RunImport(const ImportJob& job) {
    const QString& file = job.request.file;
    const int failed = int(ConvertState::ConvertFailed);
    if (!m_projMgr) {
        Reply(job.request, failed, QJsonArray(), QStringLiteral("the model database did not start"));
        return;
    }
    // Checked before the uid is turned into a GUID record and names a project in the store.
    if (!ConvertProtocol::isValidSessionName(job.request.uid)) {
        NWCONVERTER_INFO << "invalid uid " << job.request.uid;
        Reply(job.request, failed, QJsonArray(), QStringLiteral("invalid uid ") + job.request.uid);
        return;
    }
    if (!QFileInfo(file).isFile()) {
        NWCONVERTER_INFO << job.notFoundText << ' ' << file;
        Reply(job.request, failed, QJsonArray(), QString::fromLatin1(job.notFoundText) + QLatin1Char(' ') + file);
        return;
    }
    if (job.levelModel) CreateLevelModelMemory();
    Reply(job.request, int(ConvertState::Converting));

    // baseName stops at the first dot, so "site.v2.vxm" gives a project named "site".
    const QString name = QFileInfo(file).baseName();
    NWCONVERTER_INFO << job.startText << ' ' << name;
    ZKSmartDB::IZKDBProj* proj = CreateConverterProject(*m_projMgr, job.request.uid, name, job.projectType, m_dataRoot);
    if (!proj) {
        NWCONVERTER_INFO << job.projectFailedText << ' ' << name;
        Reply(job.request, failed, QJsonArray(), FailureText(job.projectFailedText, name));
        return;
    }
    // A project that failed half-way leaves nothing in the store.
    const auto fail = [&](const char* text) {
        // Built before RemoveProj is called, so the reason holds the last error as the failed step
        // left it.
        const QString reason = FailureText(text, name);
        NWCONVERTER_INFO << reason;
        m_projMgr->RemoveProj(GuidRecord(job.request.uid));
        Reply(job.request, failed, QJsonArray(), reason);
    };
    if (!job.import(*proj, name)) return fail(job.importFailedText);
    if (!job.sourceType.isEmpty()) {
        if (job.saveLogBeforeSourceType) NWCONVERTER_INFO << "Save " << name;
        // Set before SaveChange, so the source type is part of the changes being saved.
        proj->SetParam(kSourceTypeKey.toStdWString(), job.sourceType.toStdWString());
        if (!job.saveLogBeforeSourceType) NWCONVERTER_INFO << "Save " << name;
    }
    if (!m_projMgr->SaveChange()) return fail("Save failed");
    NWCONVERTER_INFO << "Converted " << name;
    Reply(job.request, int(ConvertState::Converted));
}

// Needs a running database, which RunImport has checked by then. "Save failed" for "tower" with
// the last error "disk full" gives "Save failed tower disk full"; without a last error it ends
// after the name.
QString CConverter::FailureText(const char* text, const QString& name) const {
    QString reason = QString::fromLatin1(text) + QLatin1Char(' ') + name;
    const QString lastError = QString::fromStdWString(m_projMgr->GetLastError());
    if (!lastError.isEmpty()) reason += QLatin1Char(' ') + lastError;
    return reason;
}

// Emits on the worker thread; App receives the JSON on the main thread and broadcasts it.
void CConverter::Reply(const ConvertProtocol::ConvertRequest& request, int state, const QJsonArray& gltfFiles,
                       const QString& reason) {
    ConvertProtocol::ConvertReply reply = ConvertProtocol::ConvertReply::to(request, state);
    reply.gltfFiles = gltfFiles;
    reply.reason = reason;
    emit sendConvertInfo(reply.toJson());
}

void CConverter::CreateLevelModelMemory() {
    // A later level-model import finds the segment attached and returns here. One byte is enough,
    // as nothing here reads or writes its content.
    if (m_levelModel.isAttached() || m_levelModel.create(1, QSharedMemory::ReadWrite)) return;
    // A segment left by a converter that was killed, or held by another
    // process: holding it too keeps it for the import, and the last holder
    // to go removes it.
    if (m_levelModel.error() == QSharedMemory::AlreadyExists && m_levelModel.attach(QSharedMemory::ReadWrite)) return;
    // Only logged: the import goes on without the segment.
    NWCONVERTER_WARN << "levelModel shared memory not created: " << m_levelModel.errorString();
}

}  // namespace NWConverter
