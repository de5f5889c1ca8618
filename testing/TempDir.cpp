/*
 * Makes a randomly named folder under the system's temporary directory, reads, writes and lists
 * entries in it, and removes it in the destructor. Entries are joined to path_ with the path
 * operator "/", so arguments must be relative: an absolute one would replace path_.
 */
#include "testing/TempDir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/geomodel/CZKIMStringAlgorithm.h"

TempDir::TempDir(const std::string& prefix)
{
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directories returns false for a folder that already exists, so a taken name leads to
    // another draw.
    do {
        path_ = base / (prefix + "-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directories(path_));
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempDir::wide(const std::string& relative) const
{
    const std::string text = relative.empty() ? path_.string() + "/" : (path_ / relative).string();
    return ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(text);
}

void TempDir::write(const std::string& relative, const std::string& content) const
{
    std::filesystem::create_directories((path_ / relative).parent_path());
    // The unnamed stream closes at the end of the statement, so the bytes are flushed before write
    // returns.
    std::ofstream(path_ / relative, std::ios::binary) << content;
}

std::string TempDir::read(const std::string& relative) const
{
    std::ifstream file(path_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& relative) const
{
    return std::filesystem::exists(path_ / relative);
}

std::vector<std::string> TempDir::files(const std::string& relative) const
{
    const std::filesystem::path folder = path_ / relative;
    std::vector<std::string> found;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            found.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    // Directory iteration has no fixed order; sorting lets tests compare the list directly.
    std::sort(found.begin(), found.end());
    return found;
}
