/*
 * Converts the outline models of a component to glTF in two passes. The first downloads a .zkg
 * file for each model from the BIM project into the component's folder, the second converts each
 * file into a subfolder of its own. Progress and outcome leave through Reply, as for the other
 * imports, and the work runs on the same worker thread. The reply lists the models converted so
 * far.
 */
#include "conversion/converter/CConverter.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <vector>

#include "conversion/converter/ConverterLog.h"
#include "conversion/converter/ConverterProjects.h"
#include "conversion/protocol/ConvertProtocol.h"
#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/tool/formats/convert/CZKTLGltfCvt.h"

namespace NWConverter {

namespace {

using ConvertProtocol::ConvertState;

// The error text of the download, or the reason it ended by an exception.
QString Download(ZKSmartDB::IZKDBBimMgr& bimMgr, const QString& guid, const QString& file) {
    // Folds both kinds of failure into one text for the caller, which takes an empty string as
    // success. Without the catch, an exception would leave the slot and the request would stay
    // unanswered.
    try {
        return QString::fromStdWString(bimMgr.DownloadBimProjExport(GuidRecord(guid), file.toStdWString()).get());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

QString JoinNames(const std::vector<std::wstring>& names) {
    QStringList list;
    for (const std::wstring& name : names) list.append(QString::fromStdWString(name));
    return list.join(QLatin1Char(','));
}

}  // namespace

// The project opened is that of bimGuid; compGuid names only the output folder and the reply. Each
// return sends one closing reply, which App's pending count relies on.
void CConverter::onConvertZkg(const QString& compGuid, const QString& bimGuid, const QStringList& outlineModels,
                              bool asComp) {
    const ConvertProtocol::ConvertRequest request =
        ConvertProtocol::ConvertRequest::zkg(compGuid, bimGuid, outlineModels, asComp);
    const int failed = int(ConvertState::ConvertFailed);
    if (!m_projMgr) {
        Reply(request, failed);
        return;
    }
    // Both GUIDs of the component and its outline models name folders of the
    // converter's native-model root.
    for (const QString& name : QStringList{compGuid, bimGuid} + outlineModels) {
        // All names are checked before the first path is built, so one bad outline model refuses
        // the whole request.
        if (ConvertProtocol::isValidSessionName(name)) continue;
        NWCONVERTER_INFO << "invalid guid " << name;
        Reply(request, failed);
        return;
    }

    NWCONVERTER_INFO << "Get GetProj " << bimGuid;
    ZKSmartDB::IZKDBProj* proj = m_projMgr->OpenProj(GuidRecord(bimGuid), m_dataRoot.toStdWString());
    if (!proj) {
        NWCONVERTER_INFO << "get bim proj failed";
        Reply(request, failed);
        return;
    }
    ZKSmartDB::IZKDBBimMgr* bimMgr = proj->GetBimMgr();
    if (!bimMgr) {
        NWCONVERTER_INFO << "get bim proj mgr failed";
        Reply(request, failed);
        return;
    }
    // Sent only once the project and its BIM manager are there. A project that cannot be opened
    // therefore yields a single ConvertFailed, with no Waiting before it.
    Reply(request, int(ConvertState::Waiting));

    NWCONVERTER_INFO << "download bim proj " << bimGuid;
    const QString compFolder = m_zkgRoot + QLatin1Char('/') + compGuid;
    QDir().mkpath(compFolder);
    QStringList files;
    for (const QString& guid : outlineModels) {
        const QString file = compFolder + QLatin1Char('/') + guid + QStringLiteral(".zkg");
        // The first failed download ends the request before anything is converted; files fetched
        // earlier stay in the folder.
        const QString error = Download(*bimMgr, guid, file);
        if (!error.isEmpty()) {
            NWCONVERTER_INFO << "download bim proj failed: " << guid << ' ' << error;
            Reply(request, failed);
            return;
        }
        files.append(file);
    }

    NWCONVERTER_INFO << "convert bim proj " << bimGuid << " asComp " << asComp;
    QJsonArray converted;
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        // files was filled in the order of outlineModels, so index i means the same model in both
        // lists. Model "m1" has its file at compFolder/m1.zkg and its output in compFolder/m1/.
        const QString folder = compFolder + QLatin1Char('/') + outlineModels.at(i) + QLatin1Char('/');
        if (!QFileInfo(file).isFile()) {
            NWCONVERTER_INFO << "file not exist. file: " << file;
            Reply(request, failed, converted);
            return;
        }
        std::vector<std::wstring> names;
        if (!ZKSmartTool::CZKTLGltfCvt().CvtZkgToGltf(file.toStdWString(), folder.toStdWString(), names, asComp)) {
            NWCONVERTER_INFO << "convert zkg to gltf failed: " << file;
            // If the second of three models fails, the reply still lists the first one.
            Reply(request, failed, converted);
            return;
        }
        converted.append(QJsonObject{{ConvertProtocol::kVxmGuid, outlineModels.at(i)},
                                     {ConvertProtocol::kVxmPath, folder},
                                     {ConvertProtocol::kChilds, JoinNames(names)}});
    }
    NWCONVERTER_INFO << "convert bim proj ok " << bimGuid;
    Reply(request, int(ConvertState::Converted), converted);
}

}  // namespace NWConverter
