#pragma once

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QWebSocket;

namespace BIZHUB {

// One receiving web socket. Every text message is handed on as its JSON
// object ({} for anything else); a lost connection is opened again after a
// pause that grows up to a few seconds, until Close.
class CSocketVisitor : public QObject {
    Q_OBJECT

public:
    // token: sent as the handshake's "access_token" header; empty for none.
    CSocketVisitor(const QUrl& url, const QByteArray& token);
    void Open();
    void Close();

signals:
    void received(CSocketVisitor* pVistor, QJsonObject response);

private slots:
    void onMsgReceived(const QString& strMsg);

private:
    void Reopen();

    QUrl m_url;
    QByteArray m_token;
    QWebSocket* m_socket = nullptr;
    QTimer m_reopen;
    int m_pauseMs = 0;
    bool m_closed = false;
};

}  // namespace BIZHUB
