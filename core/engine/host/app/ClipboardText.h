#pragma once

#include <string>

namespace ZKSmartUnigine {

// The host's copy of the system clipboard that GetClipboard hands out: UTF-8,
// at most 4095 bytes and a terminating zero, cut before a character that
// would not fit whole.
class ClipboardText {
public:
    static constexpr size_t CAPACITY = 4096;

    const char* Set(const std::string& utf8);
    const char* Get() const { return m_text; }

private:
    char m_text[CAPACITY] = {};
};

}  // namespace ZKSmartUnigine
