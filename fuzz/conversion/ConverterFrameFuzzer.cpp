// The byte stream of one converter connection as both sides read it: the
// first input byte sets the size of the pieces the stream arrives in; every
// payload is then read as a request and as a reply, and written back.
#include <cstddef>
#include <cstdint>

#include <QJsonDocument>

#include "conversion/protocol/ConverterFrame.h"
#include "conversion/protocol/ConvertMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    ConvertProtocol::FrameReader reader;
    QList<QByteArray> payloads;
    for (int at = 0; at < stream.size(); at += piece)
        if (!reader.append(stream.mid(at, piece), payloads)) break;
    for (const QByteArray& payload : payloads) {
        const QJsonObject message = QJsonDocument::fromJson(payload).object();
        ConvertProtocol::ConvertRequest request;
        if (ConvertProtocol::ConvertRequest::fromJson(message, request))
            ConvertProtocol::encodePayload(request.toJson());
        ConvertProtocol::ConvertReply reply;
        if (ConvertProtocol::ConvertReply::fromJson(message, reply)) ConvertProtocol::encodePayload(reply.toJson());
    }
    return 0;
}
