#pragma once

#include <cstdio>
#include <string>

#include "platform/format/CZKFTInStream.h"

namespace ZKSmartFormat {

// Input stream over a file; the path is UTF-8 with "\" or "/" separators.
class CZKFTFileInStream : public CZKFTInStream
{
public:
    CZKFTFileInStream() = default;
    CZKFTFileInStream(const CZKFTFileInStream&) = delete;
    CZKFTFileInStream& operator=(const CZKFTFileInStream&) = delete;
    ~CZKFTFileInStream() override;

    // Opens for binary reading; false for an empty path or a file that cannot be opened.
    bool Open(const std::string& path);

    // A short count is true at end of file and false on a read error.
    bool Read(void* buffer, std::size_t& length) override;
    std::int64_t Tell() override;
    void Seek(std::int64_t position) override;
    // Size of the file; the position is kept.
    std::int64_t GetSize() override;

private:
    std::FILE* file_ = nullptr;
};

}  // namespace ZKSmartFormat
