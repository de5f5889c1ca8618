#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "conversion/protocol/ConvertMessages.h"

namespace VXMConvertCommon {

class CSession;

// Runs each conversion in a converter process of its own, on the worker
// thread of a conversion client, and turns the replies into signals.
class CConvertWorker : public QObject
{
    Q_OBJECT
public:
    CConvertWorker();
    ~CConvertWorker() override;

public slots:
    void onConvertVxm(const QString& uid, const QString& file, int nConvertType);
    void onConvertZkg(const QString& compID, const QString& bimGuid, const QStringList& outlineModelGuid,
                      bool asComp);
    void onConvertDwg(const QString& projGuid, const QString& file);
    void onConvertFBX(const QString& projGuid, const QString& file);
    void onQuit();
    void onQuitWithUid(const QString& uid);

signals:
    void readyConvertVxm(const QString& uid, const QString& file, int state);
    void readyConvertZkg(const QString& compID, const QJsonArray& gltfPathList, int state);
    void readyConvertDwg(const QString& projGuid, const QString& file, int state);
    void readyConvertFBX(const QString& projGuid, const QString& file, int state);
    void sessionDisconnected(const QString& uid);
    // The converter's reason of a failed project-data, DWG or FBX conversion, before its state.
    void failReason(const QString& uid, const QString& reason);

private slots:
    void onReadyRead(const QByteArray& data);
    void onSessionDisconnect();

private:
    void Start(const ConvertProtocol::ConvertRequest& request, const QString& sessionName);
    // Converters of one session name listen on one socket, so two never run at
    // once: earlier ones of the name that sent their final reply or ended are
    // ended now; false when one is still at work.
    bool EndPrevious(const QString& sessionName);
    void ReportReply(const ConvertProtocol::ConvertReply& reply);
    // Ends a session now, or, while it is starting, once its start gave up.
    void End(CSession* session);
    void Destroy(CSession* session);

    // Every session the worker owns; the map finds the latest one of a name.
    std::vector<std::unique_ptr<CSession>> m_owned;
    QMap<QString, CSession*> m_sessions;
};

}  // namespace VXMConvertCommon
