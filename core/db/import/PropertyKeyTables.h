#pragma once

// Property id → BIM property key and display name of the attribute database.
#include <cstdint>
#include <optional>
#include <string>

namespace ZKSmartDB {

// The key text of the first row of `id`; none for an unknown id.
std::optional<std::wstring> GetPropKey(std::uint32_t id);
// The display name of the first row of `id`; none for an id without one.
std::optional<std::wstring> GetPropDisplayName(std::uint32_t id);
// The id of the first row holding `key`, for writers of attribute databases.
std::optional<std::uint32_t> GetPropIdByKey(const std::wstring& key);

}  // namespace ZKSmartDB
