#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QStringList>

#include <functional>

#include "conversion/protocol/ConvertMessages.h"

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace NWConverter {

// The worker of the converter program: starts the model database and runs
// the conversions with it, one at a time, on the worker thread.
class CConverter : public QObject
{
    Q_OBJECT
public:
    // Runs on the main thread: builds the two roots and the shared-memory
    // object only.
    CConverter();
    ~CConverter() override;

signals:
    void sendConvertInfo(const QJsonObject& infoObj);
    void readyInit(bool ok);

public slots:
    void onInit(const QString& serverAddress, const QString& token, const QString& strCookie);
    void onConvertVxm(const QString& uid, const QString& vxmFilePath, bool isLevelModel, bool levelPerformanceFirst);
    void onConvertZkg(const QString& compGuid, const QString& bimGuid, const QStringList& outlineModels,
                      bool asComp);
    void onConvertDwg(const QString& projGuid, const QString& dwgFilePath);
    void onConvertFBX(const QString& projGuid, const QString& strFilePath);

private:
    // What differs between the project-data, DWG and FBX imports.
    struct ImportJob
    {
        ConvertProtocol::ConvertRequest request;
        const char* notFoundText;
        const char* startText;
        const char* projectFailedText;
        const char* importFailedText;
        QString projectType;
        std::function<bool(ZKSmartDB::IZKDBProj&, const QString& name)> import;
        // Written under "editor_import_source_type" after the import; none when empty.
        QString sourceType;
        bool saveLogBeforeSourceType = false;
        bool levelModel = false;
    };

    void RunImport(const ImportJob& job);
    void Reply(const ConvertProtocol::ConvertRequest& request, int state,
               const QJsonArray& gltfFiles = QJsonArray(), const QString& reason = QString());
    // The log text, the file's name and the database's last error.
    QString FailureText(const char* text, const QString& name) const;
    // Held from before a level-model import until the program ends.
    void CreateLevelModelMemory();

    bool m_directorStarted = false;
    ZKSmartDB::IZKDBProjMgr* m_projMgr = nullptr;
    QString m_zkgRoot;
    QString m_dataRoot;
    QSharedMemory m_levelModel;
};

}  // namespace NWConverter
