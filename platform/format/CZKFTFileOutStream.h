#pragma once

#include <cstdio>
#include <string>

#include "platform/format/CZKFTOutStream.h"

namespace ZKSmartFormat {

// Output stream over a file; the path is UTF-8 with "\" or "/" separators.
class CZKFTFileOutStream : public CZKFTOutStream
{
public:
    CZKFTFileOutStream() = default;
    CZKFTFileOutStream(const CZKFTFileOutStream&) = delete;
    CZKFTFileOutStream& operator=(const CZKFTFileOutStream&) = delete;
    ~CZKFTFileOutStream() override;

    // Creates or truncates the file; false, holding no file, when that fails.
    bool Open(const std::string& path);
    // Writes out what is buffered and closes the file; false when that or an
    // earlier write failed, or when no file is open.
    bool Close();

    std::size_t Write(const void* data, std::size_t length) override;
    std::int64_t Tell() override;
    void Seek(std::int64_t position) override;
    bool Reserve(std::size_t) override { return true; }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace ZKSmartFormat
