#pragma once

#include <cstdint>
#include <string>

namespace LocalCloud {

// MD5 (lower-case hex) and size of some content.
struct ContentDigest
{
    std::string md5;
    std::uint64_t size = 0;
};

// The file's own bytes. False when it cannot be read.
bool DigestFile(const std::string& path, ContentDigest& digest);

enum class GunzipResult {
    Ok,
    NotGzip,     // not whole, valid gzip (or unreadable)
    TooLarge,    // the content passes maxContentBytes
    WriteFailed, // the target could not be written
};

// The uncompressed content of a gzip file (members one after another are one
// content); written to target too unless it is empty. Stops once the content
// passes maxContentBytes.
GunzipResult GunzipFile(const std::string& source, const std::string& target, ContentDigest& content,
                        std::uint64_t maxContentBytes = UINT64_MAX);

// Writes the gzip form of source to target.
bool GzipFile(const std::string& source, const std::string& target);

// The file begins with the gzip magic bytes 1f 8b.
bool HasGzipMagic(const std::string& path);

} // namespace LocalCloud
