// Arbitrary bytes as the DWG reader helper's reply, records up to the reply's
// end line as the caller reads them, built into elements under the reader's
// own limits: a small input may expand only to the least of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dwgworks/detail/ElementBuilder.h"
#include "platform/dwgworks/detail/HelperProcess.h"
#include "platform/dwgworks/detail/RecordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DwgWorks::detail::RecordReader reader;
    std::string reason;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        int code = 0;
        if (DwgWorks::detail::replyEnd(line, code)) break;
        if (!reader.AddLine(line, reason)) return 0;
        start = end + 1;
    }
    if (!reader.Finish(reason)) return 0;
    DwgWorks::detail::Elements elements;
    std::vector<std::string> warnings;
    const DwgWorks::detail::Drawing& drawing = reader.Result();
    DwgWorks::detail::buildElements(drawing, DwgWorks::detail::ExpansionLimits::For(drawing), elements, warnings,
                                    reason);
    return 0;
}
