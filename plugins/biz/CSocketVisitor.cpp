/*
 * Keeps one web socket receiving. Open starts the connection, a fall to the unconnected state runs
 * Reopen, and the single-shot timer leads back to Open. Close ends this cycle for good, since
 * nothing resets m_closed.
 */
#include "plugins/biz/CSocketVisitor.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QWebSocket>

#include "plugins/biz/CHttpVisitor.h"

namespace BIZHUB {

namespace {

constexpr int kFirstPauseMs = 200;
constexpr int kLongestPauseMs = 5000;

}  // namespace

CSocketVisitor::CSocketVisitor(const QUrl& url, const QByteArray& token) : m_url(url), m_token(token) {
    m_reopen.setSingleShot(true);
    connect(&m_reopen, &QTimer::timeout, this, &CSocketVisitor::Open);
}

void CSocketVisitor::Open() {
    if (m_closed) return;
    if (!m_socket) {
        // Made once and reused by later opens, so the handlers below are connected only once; as
        // the parent, this object deletes it.
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            qDebug() << "hub socket" << m_url.path() << state;
            // A refused open ends here as well as a lost connection.
            if (state == QAbstractSocket::UnconnectedState) Reopen();
        });
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
            qDebug().noquote() << "hub socket " + m_url.path() + ": " + m_socket->errorString();
        });
        connect(m_socket, &QWebSocket::connected, this, [this] { m_pauseMs = 0; });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &CSocketVisitor::onMsgReceived);
    }
    QNetworkRequest request(m_url);
    if (!m_token.isEmpty()) request.setRawHeader("access_token", m_token);
    m_socket->open(request);
}

void CSocketVisitor::Reopen() {
    if (m_closed) return;
    // Failed attempts in a row wait 200, 400, 800, 1600, 3200 and then 5000 ms, as 6400 exceeds
    // the limit. A successful connection sets the pause back to 0.
    m_pauseMs = qMin(kLongestPauseMs, m_pauseMs ? m_pauseMs * 2 : kFirstPauseMs);
    m_reopen.start(m_pauseMs);
}

void CSocketVisitor::Close() {
    // Set before the socket closes, because the state change that follows would otherwise schedule
    // a new open.
    m_closed = true;
    m_reopen.stop();
    if (m_socket) m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void CSocketVisitor::onMsgReceived(const QString& strMsg) {
    emit received(this, CHttpVisitor::ObjectOf(strMsg.toUtf8()));
}

}  // namespace BIZHUB
