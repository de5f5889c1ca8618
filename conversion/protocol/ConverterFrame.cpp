/*
 * Wraps JSON messages in length-prefixed frames and splits a received byte stream back into
 * payloads, keeping an unfinished frame in the reader's buffer until a later call completes it.
 */
#include "conversion/protocol/ConverterFrame.h"

#include <QJsonDocument>
#include <QtEndian>

namespace ConvertProtocol {

namespace {

constexpr int kHeaderBytes = 4;

}  // namespace

QByteArray encodePayload(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray makeFrame(const QByteArray& payload) {
    QByteArray frame(kHeaderBytes, '\0');
    qToBigEndian<qint32>(qint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

bool FrameReader::append(const QByteArray& bytes, QList<QByteArray>& payloads) {
    if (failed()) return false;
    m_buffer.append(bytes);
    int position = 0;
    while (m_buffer.size() - position >= kHeaderBytes) {
        const qint32 length = qFromBigEndian<qint32>(m_buffer.constData() + position);
        if (length <= 0 || length > m_maxPayloadBytes) {
            m_error = QStringLiteral("frame length %1 is outside 1..%2").arg(length).arg(m_maxPayloadBytes);
            m_buffer.clear();
            return false;
        }
        if (m_buffer.size() - position - kHeaderBytes < length) break;
        payloads.append(m_buffer.mid(position + kHeaderBytes, length));
        position += kHeaderBytes + length;
    }
    // Removes all finished frames in one step. If 20 bytes hold a frame of 4 + 10 bytes and the
    // start of another, position ends at 14 and 6 bytes stay for the next call.
    m_buffer.remove(0, position);
    return true;
}

}  // namespace ConvertProtocol
