#include "core/engine/host/app/ClipboardText.h"

#include <cstring>

namespace ZKSmartUnigine {

const char* ClipboardText::Set(const std::string& utf8) {
    size_t length = utf8.size();
    if (length > CAPACITY - 1) {
        length = CAPACITY - 1;
        // Back over continuation bytes to the start of the character cut in two.
        size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
        length = start;
    }
    std::memcpy(m_text, utf8.data(), length);
    m_text[length] = '\0';
    return m_text;
}

}  // namespace ZKSmartUnigine
