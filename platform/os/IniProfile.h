#pragma once

#include <filesystem>
#include <string>

namespace zkos {

// INI files with the semantics of the Windows private-profile functions:
// "[section]" headers and "key=value" lines; section and key names compare
// case-insensitively; text is UTF-8.

// Replaces the value of `key` in `section`, appending the key to the section, or
// the section to the file, when absent. Creates the file when missing. False when
// the file cannot be written.
bool writeProfileString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& value);

// The value of `key` in `section`, or `defaultValue` when the file, section or key is absent.
std::string readProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue = {});

// Deletes the file; true when it no longer exists.
bool deleteProfileFile(const std::filesystem::path& file);

}  // namespace zkos
