#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// An HTTP server on 127.0.0.1 for Qt client tests, run by the test thread's
// event loop: it answers every request with the same raw response (status
// line, headers and body as given), or with nothing at all, and keeps each
// request's head (request line and headers) and body.
class ScriptedHttpServer : public QObject {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
        // The request target of the request line, as sent.
        QByteArray target() const;
        // A header's value ("" when absent); the name is matched ignoring case.
        QByteArray header(const QByteArray& name) const;
    };

    ScriptedHttpServer();
    bool isListening() const { return server_.isListening(); }
    // "http://127.0.0.1:<port>".
    QString url() const;

    // The response to every later request; an empty one leaves requests unanswered.
    void setResponse(const QByteArray& rawResponse) { response_ = rawResponse; }
    // A 200 response with a body of the given type.
    static QByteArray okResponse(const QByteArray& body, const QByteArray& contentType = "application/json");

    const QList<Request>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray response_;
    QList<Request> requests_;
};
