#include "core/tool/util/detail/DdsImage.h"

#include <cstdint>
#include <fstream>

#include "core/tool/util/dds/api/DdsDecoder.h"
#include "platform/os/LoadedLibrary.h"

namespace ZKSmartTool::detail {

namespace {

// Something of this library, whose file names the folder the DDS library lies in.
const char anchor = 0;

constexpr std::uint64_t kHeaderSize = 128;
constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "

// True for a DDS file that holds its whole first level; FreeImage decodes a cut
// file without saying so.
bool isCompleteDds(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    std::uint32_t header[32] = {};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != kDdsMagic)
        return false;
    const std::uint64_t height = header[3];
    const std::uint64_t width = header[4];
    const std::uint32_t fourCc = header[21];
    const std::uint64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    std::uint64_t level = 0;
    if (fourCc == 0x31545844)  // "DXT1"
        level = blocks * 8;
    else if (fourCc == 0x33545844 || fourCc == 0x35545844)  // "DXT3", "DXT5"
        level = blocks * 16;
    else
        level = height * width * (header[22] / 8);
    return size >= kHeaderSize + level;
}

}  // namespace

SZKTLRgbaImage LoadDdsRgba(const std::string& path)
{
    SZKTLRgbaImage image;
    if (!isCompleteDds(path))
        return image;
    static zkos::LibraryBeside library(&anchor, ZK_SMART_TOOL_DDS_LIBRARY);
    std::string failure;
    const auto decode = library.ResolveFunction<DecodeDdsFunction>(kDecodeDdsEntry, failure);
    if (decode)
        decode(path.c_str(), image.width, image.height, image.pixels);
    return image;
}

}  // namespace ZKSmartTool::detail
