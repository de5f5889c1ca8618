// The download helper against a loopback file server that honours ranges or
// not, cuts a transfer half way or answers 404; and a write that fails.
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>

#include <csignal>

#include "framework/kernel/IBizMgr.h"
#include "plugins/biz/tests/BizPlugFixture.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

// Each test sets flags on a FileServer, then Run starts the download and waits until the
// DownloadEvents observer sees an end. The server and the test share one thread, so requests are
// answered only while that wait processes events. The server records the Range header of each
// request, and the tests judge the outcome from those headers, from the MD5 of the file on disk
// and from what the observer collected. Flags must be set before Run, and some of them clear
// themselves once used.
constexpr int kDownloadWaitMs = 20000;

// Serves one body at every path: ranges when asked and allowed, the first
// transfer cut after half the bytes when told to, or a 404.
class FileServer : public QObject {
public:
    explicit FileServer(QByteArray body) : body_(std::move(body)) {
        // No port is given, so the system picks a free one; Url() reads it back from the server.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/file.bin").arg(server_.serverPort()); }
    bool ranges = true;
    bool cutFirst = false;
    bool missing = false;
    // The first ranged request after the cut gets an empty 200.
    bool emptyAfterCut = false;
    // One entry per request in order of arrival, 404s included; an entry is empty when the request
    // had no Range header.
    QList<QByteArray> rangeHeaders;

private:
    void Serve(QTcpSocket* socket) {
        const QByteArray head = socket->readAll();
        if (!head.contains("\r\n\r\n")) return;
        QByteArray range;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
        rangeHeaders.append(range);
        if (missing) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // cutFirst is still set during the first request, so this branch waits for a later one. A
        // request from byte zero is let through, which lets a restarted download get the whole
        // body.
        if (emptyAfterCut && !cutFirst && range != "bytes=0-") {
            emptyAfterCut = false;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        qint64 from = 0;
        // The digits start after the six characters of "bytes=": for "bytes=262144-" the dash is
        // at index 12, so six digits are read. With ranges off, from stays 0 and the whole body
        // goes out as a 200.
        if (ranges && range.startsWith("bytes=")) from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        const QByteArray part = body_.mid(int(from));
        QByteArray reply = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += "Content-Length: " + QByteArray::number(part.size()) + "\r\nConnection: close\r\n\r\n";
        if (cutFirst) {
            cutFirst = false;
            // The header announces the full length but only half follows, 262144 of 524288 bytes
            // for a whole body, so the client can tell that the transfer is short.
            socket->write(reply + part.left(part.size() / 2));
            // abort() discards whatever is still buffered, so the half is pushed out first.
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(reply + part);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray body_;
};

struct DownloadEvents : BIZHUB::IDownloadObserver {
    // Run waits on ended, so both outcomes must set it; finished stays false after an error.
    void OnDownloadError(const QString&, const QString& reason) override { error = reason, ended = true; }
    void OnDownloadFinished(const QString&) override { finished = ended = true; }
    void OnDownloadProgress(const QString&, double fraction) override { fractions.append(fraction); }
    QString error;
    bool finished = false;
    bool ended = false;
    QList<double> fractions;
};

class Download : public BizPlug {
protected:
    static QByteArray Body() {
        QByteArray body(512 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes in every run.
        QRandomGenerator generator(7);
        for (char& c : body) c = char(generator.bounded(256));
        return body;
    }
    QString Target() const { return QString::fromStdString(folder.file("model.bin")); }
    // False means that neither outcome arrived in time. The observer is passed by address and must
    // outlive the download.
    bool Run(FileServer& server, DownloadEvents& events) {
        EXPECT_TRUE(Util()->DownloadFile(server.Url(), Target(), &events));
        return waitUntil([&] { return events.ended; }, kDownloadWaitMs);
    }
    QString Md5(const QByteArray& bytes) const {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    const QByteArray body = Body();
    TempDir folder{"bizdownload"};
};

}  // namespace

TEST_F(Download, ACutTransferResumesFromTheBytesThereAndTheFileIsWhole) {
    FileServer server(body);
    server.cutFirst = true;
    DownloadEvents events;
    ASSERT_TRUE(Run(server, events));
    EXPECT_TRUE(events.finished) << events.error.toStdString();
    EXPECT_TRUE(Util()->FileMd5(Md5(body), Target()));
    ASSERT_EQ(server.rangeHeaders.size(), 2);
    EXPECT_EQ(server.rangeHeaders[0], "bytes=0-");
    EXPECT_NE(server.rangeHeaders[1], "bytes=0-");
    ASSERT_FALSE(events.fractions.isEmpty());
    EXPECT_EQ(events.fractions.last(), 1.0);
    EXPECT_FALSE(QFile::exists(Target() + ".part"));
}

TEST_F(Download, AServerWithoutRangesRestartsFromZero) {
    FileServer server(body);
    server.cutFirst = true;
    // The second answer is again the full body. Appending it to the bytes already there would make
    // the file too long and fail the MD5 check.
    server.ranges = false;
    DownloadEvents events;
    ASSERT_TRUE(Run(server, events));
    EXPECT_TRUE(events.finished) << events.error.toStdString();
    EXPECT_TRUE(Util()->FileMd5(Md5(body), Target()));
}

TEST_F(Download, AnAnswerThatLeavesTheFileShortOfItsAnnouncedSizeIsFetchedAgain) {
    FileServer server(body);
    server.cutFirst = true;
    server.emptyAfterCut = true;
    DownloadEvents events;
    ASSERT_TRUE(Run(server, events));
    EXPECT_TRUE(events.finished) << events.error.toStdString();
    EXPECT_TRUE(Util()->FileMd5(Md5(body), Target()));
    EXPECT_EQ(server.rangeHeaders.last(), "bytes=0-");
}

TEST_F(Download, A404OrAFailingWriteEndsWithAReasonAndNoFileUnderTheName) {
    FileServer server(body);
    server.missing = true;
    DownloadEvents missing;
    ASSERT_TRUE(Run(server, missing));
    EXPECT_FALSE(missing.finished);
    EXPECT_NE(missing.error.indexOf("404"), -1) << missing.error.toStdString();
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(QFile::exists(Target() + ".part"));

    // A disk that fills: writes past 64 KiB fail.
    server.missing = false;
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // By default SIGXFSZ ends the process; ignored, the oversized write fails with an error
    // instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying keeps the hard limit, so the soft one can be raised again afterwards.
    rlimit small = previous;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    DownloadEvents full;
    // The result is kept and asserted only after the restore, because a failing ASSERT returns at
    // once and would leave the limit in force for later tests.
    const bool ended = Run(server, full);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(full.finished);
    EXPECT_NE(full.error.indexOf("cannot write"), -1) << full.error.toStdString();
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(QFile::exists(Target() + ".part"));
}
