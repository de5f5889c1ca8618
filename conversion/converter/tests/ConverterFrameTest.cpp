/*
 * Drives a real converter process over its local socket and checks how it cuts the byte stream
 * into messages. A frame carries a length in front of its payload; the tests send bad lengths, a
 * frame in small pieces and two frames in one write. The requests name a missing file, so an
 * answer comes without a real conversion.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QtEndian>

#include "conversion/protocol/ConvertMessages.h"
#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "testing/qt/QtTestApp.h"

using ConvertProtocol::ConvertRequest;

namespace {

QByteArray requestFrame(const QString& uid) {
    return ConvertProtocol::makeFrame(
        ConvertProtocol::encodePayload(ConvertRequest::vxm(uid, "/no/such.vxm", 0).toJson()));
}

// Four length bytes in big-endian order: 16 gives 00 00 00 10, and -1 gives ff ff ff ff.
QByteArray header(qint32 length) {
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(length, bytes.data());
    return bytes;
}

}  // namespace

TEST(ConverterFrames, ABadLengthClosesThatConnectionAndTheNextClientIsServed) {
    qtTestApp();
    const QString session = freshSessionName();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({launchArgument(session)});
    // Negative, zero and the largest 32-bit value: each gets a connection of its own, as the
    // converter must drop the one that sent it.
    for (qint32 bad : {-1, 0, 0x7fffffff}) {
        ConverterPeer rogue;
        ASSERT_TRUE(rogue.connectTo(ConverterProgram::serverName(session)));
        rogue.sendBytes(header(bad) + QByteArray(16, 'x'));
        EXPECT_TRUE(rogue.waitForDisconnected()) << bad;
    }
    EXPECT_FALSE(converter.waitForExit(200)) << "a closed connection is no client that left";
    EXPECT_EQ(converter.logText().count("frame refused, connection closed"), 3);

    ConverterPeer client;
    ASSERT_TRUE(client.connectTo(ConverterProgram::serverName(session)));
    const QString uid = freshSessionName();
    client.sendBytes(requestFrame(uid));
    ASSERT_TRUE(client.waitForReplies(1));
    EXPECT_EQ(client.replies().front().uid, uid);
    EXPECT_EQ(client.replies().front().state, 3);
}

TEST(ConverterFrames, ARequestArrivingInPiecesIsRead) {
    qtTestApp();
    const QString session = freshSessionName();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({launchArgument(session)});
    ConverterPeer client;
    ASSERT_TRUE(client.connectTo(ConverterProgram::serverName(session)));
    const QString uid = freshSessionName();
    const QByteArray frame = requestFrame(uid);
    // A frame of 30 bytes would go out as 7, 7, 7, 7 and 2, since mid stops at the end of the
    // data.
    for (int at = 0; at < frame.size(); at += 7) {
        client.sendBytes(frame.mid(at, 7));
        // Apart, so that the converter reads them one by one.
        QThread::msleep(20);
    }
    ASSERT_TRUE(client.waitForReplies(1));
    EXPECT_EQ(client.replies().front().uid, uid);
    EXPECT_EQ(client.replies().front().file, "/no/such.vxm");
}

TEST(ConverterFrames, EveryReplyGoesToEveryClientAndRequestsRunInOrder) {
    qtTestApp();
    const QString session = freshSessionName();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({launchArgument(session)});
    ConverterPeer listener;
    ConverterPeer client;
    ASSERT_TRUE(listener.connectTo(ConverterProgram::serverName(session)));
    ASSERT_TRUE(client.connectTo(ConverterProgram::serverName(session)));
    const QString first = freshSessionName();
    const QString second = freshSessionName();
    // Both frames go out in one write, so the converter must find the second one behind the first.
    client.sendBytes(requestFrame(first) + requestFrame(second));
    // The listener sent nothing, yet must see the same two replies in the same order.
    for (ConverterPeer* peer : {&listener, &client}) {
        ASSERT_TRUE(peer->waitForReplies(2));
        EXPECT_EQ(peer->replies().at(0).uid, first);
        EXPECT_EQ(peer->replies().at(1).uid, second);
    }
}
