#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ZKSmartFormat {

// Identifier of components, models, projects and batch classes: either a binary
// GUID (text empty) or a free name (zero GUID). An empty name is stored as "none".
struct SZKFTGuid
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    std::wstring text = L"none";

    // The name, "" for "none", or the GUID as 36 lower-case characters.
    std::wstring GetText() const;
    // Canonical GUID text sets the GUID; anything else is kept as the name.
    void SetText(const std::wstring& value);
    // Reads the GUID fields from 36-character GUID text; false leaves them partly written.
    bool ParseText(const std::wstring& value);
    // Sets the GUID from canonical GUID text (36 characters, dashes at 8, 13,
    // 18 and 23) read from its UTF-8 bytes, as SetText would; false, and the
    // GUID unchanged, for any other text.
    bool SetCanonicalText(std::string_view utf8);

    bool operator<(const SZKFTGuid& other) const;
    bool operator==(const SZKFTGuid& other) const;
    bool operator!=(const SZKFTGuid& other) const { return !(*this == other); }
};

}  // namespace ZKSmartFormat

template <>
struct std::hash<ZKSmartFormat::SZKFTGuid>
{
    std::size_t operator()(const ZKSmartFormat::SZKFTGuid& guid) const noexcept
    {
        return std::hash<std::wstring>()(guid.GetText());
    }
};
