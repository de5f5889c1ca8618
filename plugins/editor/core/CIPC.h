#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

#include "conversion/protocol/ConverterFrame.h"
#include "framework/kernel/IMgrObject.h"

class QLocalSocket;

namespace Terrix {

// "IPC_MGR": the tab's end of the local channel to the home page, which
// embeds the tab's window. It names the tab and hands over the main window's
// id, carries the tab's messages and runs the home page's "operator"
// messages. Frames of a 4-byte big-endian length and one JSON object.
class CIPC : public QObject, public QORA::IMgrObject {
    Q_OBJECT

public:
    // Connects to the server named by the application property "ipcServer"
    // and sends "processName" (with the home page's "tabKey" when it gave
    // one) and "winid".
    CIPC();
    ~CIPC() override;

    QString GetName() const override;
    // Connects the conversion managers' state signals.
    bool PostInit() override;

    // One frame holding the JSON text; nothing without a connection.
    void sendData(const QByteArray& json);
    // The window manager's close of the tab's window: asks whether to save, as the home page's close of the
    // tab does, then the home page ends the tab (or, with no home page, the tab ends itself).
    void RequestClose();

public slots:
    void onReadyRead();
    void onDisConnected();
    void sendConvertState();

private:
    using Handler = std::function<void(const QJsonObject&)>;
    void Dispatch(const QJsonObject& message);
    void Send(const QString& key, const QJsonValue& value);
    // False when the question was cancelled.
    bool AskToSave();
    // The channel is lost: whether to save before the tab ends, without cancelling.
    void AskToSaveBeforeEnd();
    void AskToSaveAndQuit();
    void Quit();
    void MainQuit(const QJsonObject& message);

    QLocalSocket* m_socket = nullptr;
    QString m_tabName;
    QString m_serverName;
    QHash<QString, Handler> m_operators;
    bool m_quitAnswered = false;  // "quitResponse" sent: the home's "quit" ends the tab
    // A frame may arrive in pieces; the reader keeps them until it is whole.
    ConvertProtocol::FrameReader m_reader;
};

// Sends {key: value} to the home page through "IPC_MGR"; nothing without it.
void SendHomeMessage(const QString& key, const QJsonValue& value);
// Whether a conversion of the editor's conversion managers runs.
bool ConversionRunning();

}  // namespace Terrix
