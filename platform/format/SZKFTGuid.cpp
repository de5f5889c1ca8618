/*
 * Converts identifiers between text and binary GUID fields, and compares them. SetText tries
 * ParseText first and otherwise keeps the text as a name with zeroed fields, so an empty text
 * member is the mark of a binary GUID that GetText has to format. SetCanonicalText is a stricter
 * route for UTF-8 input that skips the wide string. Both parsers look digits up in the same table
 * and gather errors in one sign bit.
 */
#include "platform/format/SZKFTGuid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace ZKSmartFormat {

namespace {

constexpr std::size_t kGuidTextLength = 36;
// Stored for an empty name, because an empty text member already means that the fields hold a
// GUID.
const std::wstring kNoName = L"none";

// Each character's value below 256 as a hexadecimal digit, -1 for any other:
// looked up, the digits of a GUID cost no branches.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    // The array starts out as zeros, which would make each character count as the digit 0.
    for (std::int8_t& digit : digits)
        digit = -1;
    for (int c = 0; c < 10; ++c)
        digits[std::size_t('0' + c)] = std::int8_t(c);
    for (int c = 0; c < 6; ++c) {
        digits[std::size_t('a' + c)] = std::int8_t(10 + c);
        digits[std::size_t('A' + c)] = std::int8_t(10 + c);
    }
    return digits;
}();

// Reads text[first, first + count) as hexadecimal digits only (no sign, space
// or "0x"). The digits are looked up and checked once, without a branch each.
bool readHexGroup(const std::wstring& text, std::size_t first, std::size_t count, unsigned long& value)
{
    value = 0;
    // A lookup of -1 has all bits set, so a single bad character turns this negative for good,
    // while the digits 0 to 15 leave the sign bit clear.
    int invalid = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // The whole code is compared before the lookup: cut to one byte, 0x0130 would become 0x30
        // and pass as the digit 0.
        const int digit = c < kHexDigits.size() ? kHexDigits[c] : -1;
        invalid |= digit;
        // "1a" gives 1 * 16 + 10 = 26. After a bad digit the value is meaningless, and the caller
        // must go by the result.
        value = value * 16 + unsigned(digit & 0xf);
    }
    return invalid >= 0;
}

// Writes the value's lowest digits * 4 bits as lower-case hexadecimal digits at out.
wchar_t* writeHexGroup(wchar_t* out, std::uint32_t value, int digits)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    // Filled from the last digit backwards, so leading zeros appear by themselves: 0x1a in 4
    // digits becomes "001a". The result points just behind the group.
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[i] = kDigits[value & 0xf];
    return out + digits;
}

// Text compared by code point (as unsigned values).
int compareText(const std::wstring& a, const std::wstring& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<std::uint32_t>(a[i]);
        const auto cb = static_cast<std::uint32_t>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text comes first, so "a" sorts before "ab".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::wstring SZKFTGuid::GetText() const
{
    if (!text.empty())
        return text == kNoName ? std::wstring() : text;
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" written by hand: swprintf's format parsing made most of
    // the cost of listing many components.
    std::wstring result(kGuidTextLength, L'-');
    // The string is already full of dashes, so the + 1 after a group merely steps over one.
    wchar_t* out = writeHexGroup(result.data(), Data1, 8) + 1;
    out = writeHexGroup(out, Data2, 4) + 1;
    out = writeHexGroup(out, Data3, 4) + 1;
    // The fourth group joins two bytes: 0x09 and 0x0a give 0x090a, written as "090a".
    out = writeHexGroup(out, std::uint32_t(Data4[0]) << 8 | Data4[1], 4) + 1;
    for (int i = 2; i < 8; ++i)
        out = writeHexGroup(out, Data4[i], 2);
    return result;
}

void SZKFTGuid::SetText(const std::wstring& value)
{
    if (ParseText(value)) {
        text.clear();
        return;
    }
    // A failed parse may have filled some fields already. They are cleared because comparison
    // looks at them too, and equal names must compare equal.
    Data1 = 0;
    Data2 = 0;
    Data3 = 0;
    std::memset(Data4, 0, sizeof Data4);
    text = value.empty() ? kNoName : value;
}

bool SZKFTGuid::ParseText(const std::wstring& value)
{
    // Only the length and the digits decide. The characters at 8, 13, 18 and 23 are skipped
    // unchecked, so separators other than dashes are accepted here. The text member is left to the
    // caller.
    if (value.size() != kGuidTextLength)
        return false;
    unsigned long number = 0;
    if (!readHexGroup(value, 0, 8, number))
        return false;
    Data1 = static_cast<std::uint32_t>(number);
    if (!readHexGroup(value, 9, 4, number))
        return false;
    Data2 = static_cast<std::uint16_t>(number);
    if (!readHexGroup(value, 14, 4, number))
        return false;
    Data3 = static_cast<std::uint16_t>(number);
    static const std::size_t kByteStarts[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!readHexGroup(value, kByteStarts[i], 2, number))
            return false;
        Data4[i] = static_cast<std::uint8_t>(number);
    }
    return true;
}

bool SZKFTGuid::SetCanonicalText(std::string_view utf8)
{
    // Where each of the 16 bytes' two digits start.
    constexpr std::size_t kByteStarts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    if (utf8.size() != kGuidTextLength || utf8[8] != '-' || utf8[13] != '-' || utf8[18] != '-' || utf8[23] != '-')
        return false;
    // Decoded into a local array first, so that a bad digit found late leaves the GUID unchanged.
    std::uint8_t bytes[16];
    int invalid = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // The cast keeps the index within 0 to 255; a plain char may be negative for bytes of 0x80
        // and above.
        const int high = kHexDigits[static_cast<unsigned char>(utf8[kByteStarts[i]])];
        const int low = kHexDigits[static_cast<unsigned char>(utf8[kByteStarts[i] + 1])];
        invalid |= high | low;
        bytes[i] = std::uint8_t((high & 0xf) << 4 | (low & 0xf));
    }
    if (invalid < 0)
        return false;
    // Text order puts the highest byte first: 01 02 03 04 becomes 0x01020304 on any machine.
    Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    Data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    Data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(Data4, bytes + 8, sizeof Data4);
    text.clear();
    return true;
}

bool SZKFTGuid::operator<(const SZKFTGuid& other) const
{
    // Binary GUIDs have an empty text and therefore sort before all names; the fields decide only
    // between equal texts.
    const int byText = compareText(text, other.text);
    if (byText != 0)
        return byText < 0;
    if (std::tie(Data1, Data2, Data3) != std::tie(other.Data1, other.Data2, other.Data3))
        return std::tie(Data1, Data2, Data3) < std::tie(other.Data1, other.Data2, other.Data3);
    return std::memcmp(Data4, other.Data4, sizeof Data4) < 0;
}

bool SZKFTGuid::operator==(const SZKFTGuid& other) const
{
    return text == other.text && Data1 == other.Data1 && Data2 == other.Data2 && Data3 == other.Data3 &&
           std::memcmp(Data4, other.Data4, sizeof Data4) == 0;
}

}  // namespace ZKSmartFormat
