// The byte stream the editor tab reads from its home page: the first input
// byte sets the size of the pieces it arrives in; every whole frame is read
// as a message and its operator looked up.
#include <cstddef>
#include <cstdint>

#include "conversion/protocol/ConverterFrame.h"
#include "plugins/editor/core/HomeMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    ConvertProtocol::FrameReader reader;
    QList<QByteArray> payloads;
    for (int at = 0; at < stream.size(); at += piece)
        if (!reader.append(stream.mid(at, piece), payloads)) break;
    for (const QByteArray& payload : payloads) Terrix::OperatorOf(Terrix::ParseHomeMessage(payload));
    return 0;
}
