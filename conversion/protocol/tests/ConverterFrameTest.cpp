/*
 * Checks the framing of converter messages: a four-byte big-endian payload length, then the
 * payload itself. Frames come from makeFrame, or from a header built here by hand, and go to a
 * FrameReader, which appends finished payloads to the caller's list and keeps an unfinished
 * remainder between calls. The reader tests cover arbitrary splits of the byte stream, the refusal
 * of bad lengths and the largest length still accepted.
 */
#include "conversion/protocol/ConverterFrame.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <limits>
#include <string>
#include <vector>

using ConvertProtocol::FrameReader;
using ConvertProtocol::makeFrame;

namespace {

// Builds the header alone, with any signed length, so a case can announce a length that the bytes
// after it don't match.
QByteArray header(qint32 length) {
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(length, bytes.data());
    return bytes;
}

// One list goes through every append, so payloads gather across pieces. The result of append is
// dropped here; callers ask failed() instead.
QList<QByteArray> readAll(FrameReader& reader, const std::vector<QByteArray>& pieces) {
    QList<QByteArray> payloads;
    for (const QByteArray& piece : pieces) reader.append(piece, payloads);
    return payloads;
}

}  // namespace

TEST(ConverterFrame, HeaderIsTheBigEndianPayloadLength) {
    const QByteArray frame = makeFrame(QByteArray(300, 'x'));
    ASSERT_EQ(frame.size(), 304);
    // 300 is 0x012c (1 * 256 + 44). The length counts the payload only, not its own four bytes,
    // hence 304 in total.
    EXPECT_EQ(frame.left(4), QByteArray::fromHex("0000012c"));
    EXPECT_EQ(frame.mid(4), QByteArray(300, 'x'));
}

TEST(ConverterFrame, ObjectsTravelAsIndentedJson) {
    const QByteArray payload = ConvertProtocol::encodePayload({{"convertVxm", ""}, {"uid", "u"}});
    EXPECT_EQ(payload.toStdString(), "{\n    \"convertVxm\": \"\",\n    \"uid\": \"u\"\n}\n");
}

TEST(FrameReader, DeliversWholeFramesInOrderAndKeepsTheRestForLater) {
    const QByteArray a = makeFrame("{\"a\":1}");
    const QByteArray b = makeFrame("{\"b\":2}");
    const QByteArray c = makeFrame("{\"c\":3}");
    struct Case {
        std::string name;
        std::vector<QByteArray> pieces;
        QList<QByteArray> payloads;
        // Bytes still held after the last piece, header included: a + b.left(6) leaves b's four
        // header bytes and two of its payload, so 6.
        int pending;
    };
    const std::vector<Case> cases = {
        {"two frames in one read", {a + b}, {"{\"a\":1}", "{\"b\":2}"}, 0},
        {"payload ends exactly at the end", {a}, {"{\"a\":1}"}, 0},
        {"a header alone", {a.left(4)}, {}, 4},
        {"frame, then a header and part of its payload", {a + b.left(6)}, {"{\"a\":1}"}, 6},
        {"a frame split inside its payload", {a + b.left(6), b.mid(6)}, {"{\"a\":1}", "{\"b\":2}"}, 0},
        {"a frame split inside its header", {a.left(2), a.mid(2) + c}, {"{\"a\":1}", "{\"c\":3}"}, 0},
        {"one byte at a time", {}, {"{\"a\":1}", "{\"b\":2}"}, 0},
    };
    for (const Case& test : cases) {
        std::vector<QByteArray> pieces = test.pieces;
        // Empty pieces stand for the byte-by-byte case: two frames of 4 + 7 bytes become 22
        // appends.
        if (pieces.empty()) {
            const QByteArray all = a + b;
            for (char byte : all) pieces.push_back(QByteArray(1, byte));
        }
        FrameReader reader;
        EXPECT_EQ(readAll(reader, pieces), test.payloads) << test.name;
        EXPECT_EQ(reader.pendingBytes(), test.pending) << test.name;
        EXPECT_FALSE(reader.failed()) << test.name;
    }
}

TEST(FrameReader, RefusesLengthsItCannotFollowAndStaysFailed) {
    const QByteArray good = makeFrame("{}");
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    // Zero is refused too, not read as an empty payload. The huge length comes with only 64 bytes,
    // so the refusal must rest on the header and not wait for the rest.
    const std::vector<Case> cases = {
        {"zero", header(0) + good},
        {"negative", header(-5) + good},
        {"most negative", header(std::numeric_limits<qint32>::min())},
        {"huge", header(std::numeric_limits<qint32>::max()) + QByteArray(64, 'x')},
        {"just above the limit", header(ConvertProtocol::kMaxPayloadBytes + 1)},
    };
    for (const Case& test : cases) {
        FrameReader reader;
        QList<QByteArray> payloads;
        // The good frame and the bad header arrive in one call, so append can return false and
        // still have delivered a payload.
        EXPECT_FALSE(reader.append(good + test.bytes, payloads)) << test.name;
        EXPECT_EQ(payloads, QList<QByteArray>{"{}"}) << test.name << ": frames before the bad header still count";
        EXPECT_TRUE(reader.failed()) << test.name;
        EXPECT_NE(reader.error().toStdString().find("outside 1.."), std::string::npos) << test.name;
        // Emptied so that the next append shows on its own that a failed reader delivers nothing,
        // even from a valid frame, and buffers none of it.
        payloads.clear();
        EXPECT_FALSE(reader.append(good, payloads)) << test.name;
        EXPECT_TRUE(payloads.isEmpty()) << test.name;
        EXPECT_EQ(reader.pendingBytes(), 0) << test.name;
    }
}

TEST(FrameReader, AcceptsTheLargestAllowedPayload) {
    FrameReader reader;
    QList<QByteArray> payloads;
    // The limit is inclusive: this length passes, while one byte more is refused in the test
    // above.
    const QByteArray payload(ConvertProtocol::kMaxPayloadBytes, 'p');
    ASSERT_TRUE(reader.append(makeFrame(payload), payloads));
    ASSERT_EQ(payloads.size(), 1);
    EXPECT_EQ(payloads.front().size(), payload.size());
}
