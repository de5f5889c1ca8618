#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/detail/GuiFont.h"

// Arbitrary bytes as a GUI text: measured in the fallback font, never negative.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Unigine::detail::TextSize measured = Unigine::detail::measureText("", 16, text.c_str(), {1, 2});
    if (measured.width < 0 || measured.height < 0) std::abort();
    return 0;
}
