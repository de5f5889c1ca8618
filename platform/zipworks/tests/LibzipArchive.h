#pragma once

#include <ctime>
#include <string>

typedef struct zip zip_t;

// Test archives made with libzip itself; written when closed.
class LibzipArchive
{
public:
    explicit LibzipArchive(const std::string& path);
    ~LibzipArchive();
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    // A file entry, deflated unless `stored`; the name is flagged UTF-8 when not ASCII.
    void AddFile(const std::string& name, const std::string& data, bool stored = false, std::time_t mtime = 0);
    void AddFolder(const std::string& name);
    // An entry of `size` zero bytes, produced while the archive is written.
    void AddZeros(const std::string& name, unsigned long long size);
    // False with libzip's reason printed by the test.
    bool Close();

private:
    zip_t* archive_ = nullptr;
};
