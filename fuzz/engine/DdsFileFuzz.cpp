#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/detail/ImageDds.h"

// Arbitrary bytes as a DDS file: refused, or decoded to exactly width x height RGBA texels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Unigine::detail::DdsImage image;
    std::string reason;
    if (Unigine::detail::readDds(data, size, image, reason) &&
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        __builtin_trap();
    return 0;
}
