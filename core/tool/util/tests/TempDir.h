/*
 * Gives a test its own folder below the system's temporary directory, created by the constructor
 * and deleted by the destructor, so files written through it last as long as the object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/tool/util/CZKTLStrTool.h"

// A temporary folder for one test, removed with everything in it.
class TempDir
{
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("zk-util-" + CZKTLStrTool::GetNewGuid()))
    {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Wide path of an entry, with a final "/" for the folder itself.
    std::wstring wide(const std::string& relative = "") const
    {
        return CZKTLStrTool::CvtUtf8ToWStr(relative.empty() ? path_.string() + "/" : (path_ / relative).string());
    }
    void write(const std::string& relative, const std::string& content) const
    {
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << content;
    }
    std::string read(const std::string& relative) const
    {
        // A file that does not open reads as an empty string.
        std::ifstream file(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};
