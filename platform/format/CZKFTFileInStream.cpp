/*
 * Reads a file through C stdio, with openFile turning the path into a handle. Without an open
 * file, Tell and GetSize give 0 and Seek does nothing.
 */
#include "platform/format/CZKFTFileInStream.h"

#include "platform/format/detail/FileOpen.h"

namespace ZKSmartFormat {

CZKFTFileInStream::~CZKFTFileInStream()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool CZKFTFileInStream::Open(const std::string& path)
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    file_ = detail::openFile(path, "rb");
    return file_ != nullptr;
}

bool CZKFTFileInStream::Read(void* buffer, std::size_t& length)
{
    if (length == 0)
        return true;
    // Length is zeroed as well, so a caller looking only at the count sees nothing delivered.
    if (file_ == nullptr) {
        length = 0;
        return false;
    }
    const std::size_t wanted = length;
    length = std::fread(buffer, 1, wanted, file_);
    // With 10 bytes left and 100 wanted, length becomes 10 and the result is true, because end of
    // file does not set the error flag.
    return length == wanted || std::ferror(file_) == 0;
}

std::int64_t CZKFTFileInStream::Tell()
{
    return file_ != nullptr ? std::int64_t(ftello(file_)) : 0;
}

void CZKFTFileInStream::Seek(std::int64_t position)
{
    if (file_ != nullptr)
        fseeko(file_, off_t(position), SEEK_SET);
}

std::int64_t CZKFTFileInStream::GetSize()
{
    if (file_ == nullptr)
        return 0;
    // The size is found by seeking to the end, so the position is saved first and restored
    // afterwards.
    const off_t position = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const off_t size = ftello(file_);
    fseeko(file_, position, SEEK_SET);
    return std::int64_t(size);
}

}  // namespace ZKSmartFormat
