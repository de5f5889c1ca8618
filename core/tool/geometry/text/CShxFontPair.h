#pragma once

#include <string>

#include "core/tool/geometry/text/CShxFont.h"
#include "core/tool/geometry/text/IGlyphCallback.h"

namespace ZKSmartTool {

// A normal font and an optional big font drawing one line of text together:
// a byte in a lead-byte range of the big font starts a two-byte big-font character.
class CShxFontPair
{
public:
    // Draws the zero-terminated byte text from (x, y) and returns the advance along x.
    double DrawText(IGlyphCallback& callback, const std::string& text, double x, double y);
    // Draws wide text through its GBK bytes, the code page of big-font character codes.
    double DrawWideText(IGlyphCallback& callback, const std::wstring& text, double x, double y);

    CShxFont normal;
    CShxFont big;
};

}  // namespace ZKSmartTool
