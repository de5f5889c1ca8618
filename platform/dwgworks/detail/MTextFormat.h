#pragma once

#include <string>
#include <vector>

namespace DwgWorks::detail {

struct MTextContent
{
    std::vector<std::wstring> lines;
    // The first font switch of the text: "\f" names a TrueType font, "\F" an
    // SHX font; empty when there is none.
    std::wstring trueTypeFont;
    bool shxFont = false;
};

// The plain lines of MTEXT: format codes removed, "\P" (and column breaks)
// splitting lines, stacked fractions "\Sa^b;" as "a/b", "\U+XXXX" decoded.
MTextContent plainMText(const std::wstring& text);

}  // namespace DwgWorks::detail
