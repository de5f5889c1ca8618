/*
 * Times one request and its answer over a local socket, first through the project's JSON encoding
 * and framing, then as a plain echo of the same request frame's bytes. The gap between the two
 * results is the cost of encoding, framing and decoding on both ends. Each benchmark starts its
 * own server on a separate thread, connects from the benchmark thread and keeps one message in
 * flight at a time. The application object has to exist before the server and socket are made, so
 * both benchmarks ask for it first.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>

#include <memory>

#include "conversion/protocol/ConverterFrame.h"
#include "conversion/protocol/ConvertMessages.h"

using ConvertProtocol::ConvertReply;
using ConvertProtocol::ConvertRequest;

namespace {

// QCoreApplication keeps references to argc and argv, so these are static and live as long as the
// application does. The first call builds it and later calls return the same object.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "conversion_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A local server on a thread of its own. Framed: every request frame is read,
// decoded and answered with its state-1 reply frame, as the converter does.
// Echo: every byte read is written back.
class Server
{
public:
    explicit Server(bool framed) : m_name(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        m_server.moveToThread(&m_thread);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this, framed] {
            QLocalSocket* socket = m_server.nextPendingConnection();
            // One reader per connection, held by the readyRead handler, so what it keeps from one
            // read is still there at the next.
            auto reader = std::make_shared<ConvertProtocol::FrameReader>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, reader, framed] {
                if (!framed) {
                    socket->write(socket->readAll());
                    return;
                }
                QList<QByteArray> payloads;
                reader->append(socket->readAll(), payloads);
                // A single read may complete no payload, one or several; each completed one gets
                // its own reply, in order of arrival.
                for (const QByteArray& payload : payloads) {
                    ConvertRequest request;
                    ConvertRequest::fromJson(QJsonDocument::fromJson(payload).object(), request);
                    const ConvertReply reply = ConvertReply::to(request, 1);
                    socket->write(ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(reply.toJson())));
                }
            });
        });
        m_thread.start();
        // Blocks until listen has run on the server's thread, so a client can connect as soon as
        // the constructor returns. The thread must already be running, or this call would wait
        // forever.
        QMetaObject::invokeMethod(&m_server, [this] { m_server.listen(m_name); }, Qt::BlockingQueuedConnection);
    }
    ~Server() {
        // Closing has to come before quit: once the event loop has ended, a blocking call into
        // that thread would never return. The wait below matters too, as destroying a QThread that
        // is still running aborts the program.
        QMetaObject::invokeMethod(&m_server, [this] { m_server.close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    const QString& name() const { return m_name; }

private:
    QString m_name;
    QThread m_thread;
    QLocalServer m_server;
};

const ConvertRequest& sampleRequest() {
    static const ConvertRequest request = ConvertRequest::vxm(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                              "/home/user/projects/tower/tower.part.vxm", 3);
    return request;
}

// Waits up to 5 seconds. On failure the run is already marked as skipped, so the caller only has
// to return before its timing loop.
bool connectTo(QLocalSocket& socket, const Server& server, benchmark::State& state) {
    socket.connectToServer(server.name());
    if (socket.waitForConnected(5000)) return true;
    state.SkipWithError("no connection to the local server");
    return false;
}

// Our path: the request encoded and framed, the reply frame read back and decoded.
void FramedRequestRoundTrip(benchmark::State& state) {
    application();
    Server server(true);
    QLocalSocket socket;
    if (!connectTo(socket, server, state)) return;
    ConvertProtocol::FrameReader reader;
    for (auto _ : state) {
        socket.write(ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(sampleRequest().toJson())));
        socket.flush();
        // The reply may come in pieces, so reading goes on until a payload is complete. The 5
        // seconds limit each wait, not the whole reply; a timeout leaves the list empty and ends
        // the run.
        QList<QByteArray> payloads;
        while (payloads.isEmpty() && socket.waitForReadyRead(5000)) reader.append(socket.readAll(), payloads);
        ConvertReply reply;
        if (payloads.isEmpty() ||
            !ConvertReply::fromJson(QJsonDocument::fromJson(payloads.front()).object(), reply)) {
            state.SkipWithError("no reply");
            return;
        }
        benchmark::DoNotOptimize(reply.state);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FramedRequestRoundTrip)->MinTime(1.0);

// The peer: a bare QLocalSocket echo of the same request frame's bytes.
void BareEchoRoundTrip(benchmark::State& state) {
    application();
    Server server(false);
    QLocalSocket socket;
    if (!connectTo(socket, server, state)) return;
    // Built once before the loop, so encoding and framing stay out of the timing.
    const QByteArray bytes = ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(sampleRequest().toJson()));
    for (auto _ : state) {
        socket.write(bytes);
        socket.flush();
        // Only the number of bytes is checked, not their content; an echo split over several reads
        // is added up.
        qint64 received = 0;
        while (received < bytes.size() && socket.waitForReadyRead(5000)) received += socket.readAll().size();
        if (received < bytes.size()) {
            state.SkipWithError("no echo");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareEchoRoundTrip)->MinTime(1.0);

}  // namespace
