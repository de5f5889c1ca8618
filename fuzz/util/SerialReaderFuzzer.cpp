// Runs the serial reader over arbitrary bytes, the first byte choosing the byte
// order and the order of the reads, then decodes what is left as LZMA data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTLzmaTool.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"

// One stream over the bytes after the control byte serves two stages: a rotating series of typed
// reads, then LZMA decoding into a growing buffer. Results are ignored throughout, so a failed
// read is simply followed by the next kind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    ZKSmartFormat::CZKFTReadBufferInStream in(data + 1, std::int64_t(size - 1));
    ZKSmartSerial::CZKFTSerialReader reader(&in, (control & 1) != 0);

    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    double d = 0;
    std::array<std::uint32_t, 3> triangle{};
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 2>> uvs;
    std::vector<float> values;
    std::vector<std::uint8_t> bytes;
    for (int step = 0; step < 16 && in.Tell() < in.GetSize(); ++step) {
        // Bits 1 to 7 pick the first read and each step moves on by one: control 7 gives 3, so
        // ReadDouble, then ReadUInt3. Sixteen steps cover all nine kinds if the data lasts.
        switch (((control >> 1) + step) % 9) {
        case 0: reader.ReadUInt8(u8); break;
        case 1: reader.ReadUInt16(u16); break;
        case 2: reader.ReadUInt32(u32); break;
        case 3: reader.ReadDouble(d); break;
        case 4: reader.ReadUInt3(triangle); break;
        case 5: reader.ReadFloat3Array(points); break;
        case 6: reader.ReadFloat2Array(uvs); break;
        case 7: reader.ReadFloatArray(values); break;
        default: reader.ReadByteArray(bytes); break;
        }
    }

    ZKSmartFormat::SZKFTAllocBuffer buffer;
    {
        // The inner scope ends the output stream before the buffer it writes to is freed.
        ZKSmartFormat::CZKFTAllocBufferOutStream out(&buffer);
        // Rewinds, so the decoder also sees the bytes already consumed above.
        in.Seek(0);
        ZKSmartLzma::CZKFTLzmaTool::Decode(in, out);
    }
    std::free(buffer.data);
    return 0;
}
