#pragma once

// Every message in both directions is one frame: a signed 32-bit big-endian
// payload length n, then n bytes of UTF-8 JSON holding one object.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ConvertProtocol {

// Larger payloads are refused; real messages stay far below.
constexpr qint32 kMaxPayloadBytes = 16 * 1024 * 1024;

// The payload of a message: the object's indented JSON text.
QByteArray encodePayload(const QJsonObject& object);
// Header and payload, ready for one write.
QByteArray makeFrame(const QByteArray& payload);

// Splits the bytes of one connection into payloads. A frame may arrive in
// pieces: its first bytes wait for the rest. A header whose length is not in
// 1..maxPayloadBytes leaves no way to find the next frame, so the reader
// fails and stays failed; the connection is then to be closed.
class FrameReader
{
public:
    FrameReader() = default;
    // A channel whose messages are smaller gives its own, lower limit.
    explicit FrameReader(qint32 maxPayloadBytes) : m_maxPayloadBytes(maxPayloadBytes) {}
    // Appends every payload completed by bytes, in order, also those before a
    // refused header. False, with error(), once a header was refused.
    bool append(const QByteArray& bytes, QList<QByteArray>& payloads);
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Bytes of a frame whose rest has not arrived.
    int pendingBytes() const { return m_buffer.size(); }

private:
    qint32 m_maxPayloadBytes = kMaxPayloadBytes;
    QByteArray m_buffer;
    QString m_error;
};

}  // namespace ConvertProtocol
