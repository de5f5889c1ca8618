#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A new folder under the temporary directory for one test, removed with
// everything in it. Its name is the prefix and a number no other folder of
// this or a concurrent test run has.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix = "zk-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of an entry, as text.
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }
    // Wide path of an entry, with a final "/" for the folder itself.
    std::wstring wide(const std::string& relative = "") const;
    // Writes the bytes to the entry, creating its folders.
    void write(const std::string& relative, const std::string& content) const;
    // The bytes of the entry; empty when it does not exist.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // The files below the entry, relative to it with "/" separators, sorted;
    // empty when it does not exist.
    std::vector<std::string> files(const std::string& relative = "") const;

private:
    std::filesystem::path path_;
};
