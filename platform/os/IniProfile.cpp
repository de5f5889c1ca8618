/*
 * Reads and edits INI files by loading all lines into memory and searching them; nothing is cached
 * between calls. Both reading and writing go through findSection for the line range of a section
 * and then compare the keys inside it, so they settle on the same entry. A write changes one line
 * or adds the absent ones, then writes the whole file back, which leaves the text of other lines,
 * comments included, as it was.
 */
#include "platform/os/IniProfile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <vector>

namespace zkos {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Lines ending in CR LF lose the CR here, and since the writer ends each line with LF
        // alone, a rewritten file has LF line ends throughout.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> sectionOf(const std::string& line) {
    // Blanks around the brackets and inside them are ignored, so " [ Main ] " names the section
    // "Main".
    const auto t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line.
std::optional<std::string> keyOf(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

// Index range [begin, end) of the lines inside `section`, begin pointing just after its header.
struct SectionRange {
    size_t begin;
    size_t end;
};

std::optional<SectionRange> findSection(const std::vector<std::string>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name || !equalsNoCase(*name, section)) continue;
        // The section runs to the next header or the end of the file. Only the first section of a
        // given name is found; a later one with the same name is not searched.
        size_t end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end])) ++end;
        return SectionRange{i + 1, end};
    }
    return std::nullopt;
}

}  // namespace

bool writeProfileString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    auto lines = readLines(file);
    const std::string entry = key + "=" + value;
    if (const auto range = findSection(lines, section)) {
        auto insertAt = range->end;
        // Keep blank lines that separate sections after the new key.
        while (insertAt > range->begin && trim(lines[insertAt - 1]).empty()) --insertAt;
        bool replaced = false;
        // Only the first matching key is replaced; a duplicate further down stays, but
        // readProfileString also stops at the first match.
        for (size_t i = range->begin; i < range->end; ++i) {
            const auto k = keyOf(lines[i]);
            if (k && equalsNoCase(*k, key)) {
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

std::string readProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    const auto lines = readLines(file);
    const auto range = findSection(lines, section);
    if (!range) return defaultValue;
    for (size_t i = range->begin; i < range->end; ++i) {
        const auto k = keyOf(lines[i]);
        // The value starts after the first "=", so "a=b=c" yields "b=c" for key "a".
        if (k && equalsNoCase(*k, key)) return trim(lines[i].substr(lines[i].find('=') + 1));
    }
    return defaultValue;
}

// The result comes from looking for the file afterwards, so a file that was already absent counts
// as deleted.
bool deleteProfileFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return !std::filesystem::exists(file, ec);
}

}  // namespace zkos
