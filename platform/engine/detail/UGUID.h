#pragma once

#include <array>
#include <cstdint>

namespace Unigine {

// 128-bit identifier; text form is 36 lower-case characters, 8-4-4-4-12.
class UGUID {
public:
    UGUID() = default;
    explicit UGUID(const char* text) { setString(text); }

    static UGUID generate();

    // 1 when the text is a GUID; otherwise 0 and the GUID becomes empty.
    int setString(const char* text);
    const char* getString() const;

    bool isValid() const;
    bool operator==(const UGUID& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const UGUID& other) const { return bytes_ != other.bytes_; }
    bool operator<(const UGUID& other) const { return bytes_ < other.bytes_; }

private:
    std::array<uint8_t, 16> bytes_{};
    mutable char text_[37] = {};
};

}  // namespace Unigine
