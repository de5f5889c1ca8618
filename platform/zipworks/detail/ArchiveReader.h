#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/zipworks/detail/CentralDirectory.h"

typedef struct zip zip_t;

namespace ZipInterface::detail {

// An entry that may be unpacked: its safe path below the target folder.
struct PlannedEntry
{
    std::uint64_t index = 0;
    std::string path;
    bool folder = false;
    std::uint64_t size = 0;
    std::time_t mtime = 0;
};

// Reads an archive for unpacking: every entry checked before any is written,
// then the data of one entry at a time, held to its recorded size.
class ArchiveReader
{
public:
    ArchiveReader() = default;
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    bool OpenFile(const std::string& path, std::string& reason);
    // The bytes must outlive the reader.
    bool OpenBuffer(const void* data, std::size_t size, std::string& reason);

    // The entries in archive order; false with the reason of the first one refused
    // or of a damaged archive (see readCentralDirectory, checkExtentsApart).
    bool Plan(std::vector<PlannedEntry>& entries, std::string& reason) const;

    // Receives the data in pieces; false (with its reason) stops the reading.
    using Sink = std::function<bool(const char* data, std::size_t size, std::string& reason)>;
    bool Read(const PlannedEntry& entry, const Sink& sink, std::string& reason) const;

private:
    zip_t* archive_ = nullptr;
    mutable std::unique_ptr<char[]> piece_;  // read buffer, made on first use
    // The archive's bytes as they are, for what libzip does not tell: where entries lie.
    ReadAt readAt_;
    std::uint64_t size_ = 0;
    int fd_ = -1;
};

}  // namespace ZipInterface::detail
