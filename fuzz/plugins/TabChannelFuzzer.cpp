// The byte stream of one editor tab's connection as the home page's server
// reads it: the first input byte sets the size of the pieces the stream
// arrives in; the first payload names the connection.
#include <cstddef>
#include <cstdint>

#include "conversion/protocol/ConverterFrame.h"
#include "plugins/home/CIPC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    ConvertProtocol::FrameReader reader;
    QList<QByteArray> payloads;
    for (int at = 0; at < stream.size(); at += piece)
        if (!reader.append(stream.mid(at, piece), payloads)) break;
    for (const QByteArray& payload : payloads)
        if (!HalvoEditor::ProcessNameOf(payload).isEmpty()) break;
    return 0;
}
