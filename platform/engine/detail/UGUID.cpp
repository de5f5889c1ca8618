/*
 * Makes random identifiers and converts them to and from dashed hexadecimal text. The bytes are
 * kept in the order the text shows them, and sixteen zero bytes mean an empty identifier, which
 * isValid() reports as false.
 */
#include "platform/engine/detail/UGUID.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace Unigine {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashAt(int position) {
    return position == 8 || position == 13 || position == 18 || position == 23;
}

}  // namespace

UGUID UGUID::generate() {
    // Meshes and materials may be prepared on other threads than the engine's.
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    // Each draw changes the shared generator's state, so the lock covers both draws.
    std::lock_guard<std::mutex> lock(mutex);
    UGUID guid;
    for (size_t i = 0; i < guid.bytes_.size(); i += 8) {
        uint64_t value = random();
        for (size_t k = 0; k < 8; ++k) guid.bytes_[i + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    // These two lines set the version 4 and variant bits of a random UUID: 0xab in byte 6 becomes
    // 0x4b. They also keep the result from ever being all zero.
    guid.bytes_[6] = static_cast<uint8_t>((guid.bytes_[6] & 0x0f) | 0x40);
    guid.bytes_[8] = static_cast<uint8_t>((guid.bytes_[8] & 0x3f) | 0x80);
    return guid;
}

int UGUID::setString(const char* text) {
    bytes_.fill(0);
    if (!text) return 0;
    std::array<uint8_t, 16> parsed{};
    int nibble = 0;
    // A terminator is neither a dash nor a digit, so a short text ends the loop before anything
    // past its end is read.
    for (int i = 0; i < 36; ++i) {
        if (isDashAt(i)) {
            if (text[i] != '-') return 0;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) return 0;
        // The even nibble is the high half: "a7" gives 0xa0, then 0xa7.
        parsed[nibble / 2] = static_cast<uint8_t>(parsed[nibble / 2] | (nibble % 2 ? value : value << 4));
        ++nibble;
    }
    if (text[36] != '\0') return 0;
    bytes_ = parsed;
    return 1;
}

const char* UGUID::getString() const {
    const uint8_t* b = bytes_.data();
    // The text lives in the object, so the pointer lasts no longer than it, and a later call
    // rewrites the buffer.
    std::snprintf(text_, sizeof text_, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text_;
}

bool UGUID::isValid() const {
    for (uint8_t b : bytes_)
        if (b) return true;
    return false;
}

}  // namespace Unigine
