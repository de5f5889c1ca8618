/*
 * Writes a file through C stdio. The destructor closes a file left open but reports nothing, so a
 * caller who must know that the data was written calls Close.
 */
#include "platform/format/CZKFTFileOutStream.h"

#include "platform/format/detail/FileOpen.h"

namespace ZKSmartFormat {

CZKFTFileOutStream::~CZKFTFileOutStream()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool CZKFTFileOutStream::Open(const std::string& path)
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    file_ = detail::openFile(path, "wb+");
    return file_ != nullptr;
}

bool CZKFTFileOutStream::Close()
{
    if (file_ == nullptr)
        return false;
    // The error flag is read before fclose, after which the handle is invalid.
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    // Cleared even when closing failed, so the destructor does not close the handle again.
    file_ = nullptr;
    return closed && !failed;
}

std::size_t CZKFTFileOutStream::Write(const void* data, std::size_t length)
{
    // A result below length means that not everything was written.
    return file_ != nullptr && length > 0 ? std::fwrite(data, 1, length, file_) : 0;
}

std::int64_t CZKFTFileOutStream::Tell()
{
    return file_ != nullptr ? std::int64_t(ftello(file_)) : 0;
}

void CZKFTFileOutStream::Seek(std::int64_t position)
{
    if (file_ != nullptr)
        fseeko(file_, off_t(position), SEEK_SET);
}

}  // namespace ZKSmartFormat
