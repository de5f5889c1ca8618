// The resumable downloader: the range it asks for, where the bytes go, and a
// transfer cut half way that a resumed download completes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "plugins/sdk/updater/CDownloader.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

namespace {

// Serves one file with ranges; the first whole-file request is cut after half its bytes.
class CuttingFileServer : public QObject {
public:
    // The system picks the port, so url() is valid once the constructor has run. A socket deletes
    // itself after it has disconnected.
    explicit CuttingFileServer(const QByteArray& content) : content_(content) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/package.zip").arg(server_.serverPort());
    }
    // The Range header of each request in order of arrival, empty for a request without one.
    QList<QByteArray> ranges;

private:
    // Takes what has arrived at the first readyRead as the whole request head, which is enough for
    // the short requests of a local client.
    void serve(QTcpSocket* socket) {
        const QByteArray head = socket->readAll();
        QByteArray range;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
        ranges << range;
        // The number between "bytes=" and the dash: in "bytes=150000-" the dash is at index 12, so
        // 6 characters are taken from index 6. No range means the start of the file.
        const qint64 from =
            range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : 0;
        // Promises the full length but sends half and closes, so the client sees a broken
        // transfer, not a short file. The flag lets a later request from byte 0 succeed.
        if (from == 0 && !cut_) {
            cut_ = true;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content_.size()) +
                          "\r\n\r\n" + content_.left(content_.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        // The rest is answered as 206 with the range it covers, even when it starts at byte 0.
        const QByteArray rest = content_.mid(int(from));
        socket->write("HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(rest.size()) +
                      "\r\nContent-Range: bytes " + QByteArray::number(from) + "-" +
                      QByteArray::number(content_.size() - 1) + "/" + QByteArray::number(content_.size()) +
                      "\r\nConnection: close\r\n\r\n" + rest);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray content_;
    bool cut_ = false;
};

// Empty for a file that cannot be opened as well as for an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Downloader : public ::testing::Test {
protected:
    // The Qt application has to exist before network requests can run on its event loop.
    void SetUp() override { qtTestApp(); }
    QString path(const char* name) const { return QString::fromStdString((folder.path() / name).string()); }

    TempDir folder{"downloader"};
    QNetworkAccessManager manager;
    CDownloader downloader{&manager};
};

TEST_F(Downloader, ACutTransferIsResumedFromTheBytesOnDiskAndTheFileIsWhole) {
    QByteArray content;
    // The pattern repeats after 251 bytes, which does not divide the cut at 150000: that byte is
    // 67 while byte 0 is 0. A resume that restarts the content at the cut would therefore change
    // the MD5.
    for (int i = 0; i < 300000; ++i) content.append(char(i * 7 % 251));
    CuttingFileServer server(content);
    QSignalSpy errors(&downloader, &CDownloader::downloadError);
    QSignalSpy finished(&downloader, &CDownloader::downloadFinished);
    QSignalSpy progress(&downloader, &CDownloader::downloadProgress);
    const QString target = path("sub/package.zip");
    QString error;
    ASSERT_TRUE(downloader.download(server.url(), target, content.size(), error, true));
    // The first transfer is still running, so a second one to the same target is turned down at
    // once and with a reason.
    EXPECT_FALSE(downloader.download(server.url(), target, content.size(), error, true));
    EXPECT_EQ(error, "download already exist: " + target);
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() || !finished.isEmpty(); }, 10000));
    ASSERT_EQ(errors.size(), 1);
    // The half that arrived, 150000 of 300000 bytes, has to stay on disk after the error, since
    // the resumed request starts from its size.
    const qint64 kept = QFile(target).size();
    EXPECT_EQ(kept, content.size() / 2);

    // Drops the reports of the cut transfer, so that first() below belongs to the resumed one.
    progress.clear();
    ASSERT_TRUE(downloader.download(server.url(), target, content.size(), error, true));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(server.ranges, (QList<QByteArray>{"bytes=0-", "bytes=" + QByteArray::number(kept) + "-"}));
    ASSERT_FALSE(progress.isEmpty());
    // Progress counts the bytes already on disk, so the first report lies above 150000 and does
    // not start again from zero.
    EXPECT_GT(progress.first().at(1).toLongLong(), kept);
    EXPECT_EQ(progress.last().at(1).toLongLong(), content.size());
    EXPECT_EQ(progress.last().at(2).toLongLong(), content.size());
    EXPECT_EQ(QCryptographicHash::hash(readAll(target), QCryptographicHash::Md5),
              QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

TEST_F(Downloader, WithoutResumeNewBytesFollowTheOldOnesAndErrorPagesAreNotWritten) {
    ScriptedHttpServer server;
    server.setResponse(ScriptedHttpServer::okResponse("new", "application/zip"));
    QFile old(path("file.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old-");
    old.close();
    QSignalSpy finished(&downloader, &CDownloader::downloadFinished);
    QString error;
    // The last argument turns resuming off: no Range is sent, yet the body is appended. The size 7
    // is the 4 old bytes plus the 3 new ones.
    ASSERT_TRUE(downloader.download(server.url() + "/f", path("file.bin"), 7, error, false));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(readAll(path("file.bin")), "old-new");
    EXPECT_EQ(server.requests()[0].header("Range"), "");

    server.setResponse("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    QSignalSpy errors(&downloader, &CDownloader::downloadError);
    ASSERT_TRUE(downloader.download(server.url() + "/f", path("file.bin"), 7, error, true));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 10000));
    // With resuming on, the 7 bytes of "old-new" on disk become the start of the range, and the
    // body of the 404 must not end up behind them.
    EXPECT_EQ(server.requests()[1].header("Range"), "bytes=7-");
    EXPECT_EQ(readAll(path("file.bin")), "old-new");
}

}  // namespace
