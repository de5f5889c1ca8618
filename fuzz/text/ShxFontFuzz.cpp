#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/tool/geometry/text/CShxFontPair.h"

namespace {

class NullCallback : public ZKSmartTool::IGlyphCallback
{
public:
    void BeginStroke() override {}
    void AddStrokePoint(double, double) override {}
    void EndStroke() override {}
};

}  // namespace

// Arbitrary bytes as an SHX file, loaded as the normal and the big font and drawn
// for every byte and every lead-byte pair: reads must stay inside the mapping and
// subshapes must end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/shx-font-fuzz-" + std::to_string(::getpid()) + ".shx";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ZKSmartTool::CShxFontPair pair;
    pair.normal.Load(path);
    pair.big.Load(path);
    pair.normal.SetHeight(10.0);
    pair.big.SetHeight(10.0);
    std::string text;
    for (int code = 1; code < 256; ++code)
        text += static_cast<char>(code);
    text += "\x81\x40\xB0\xA1";
    NullCallback callback;
    pair.DrawText(callback, text, 0.0, 0.0);
    pair.normal.DrawShape(callback, 0);
    return 0;
}
