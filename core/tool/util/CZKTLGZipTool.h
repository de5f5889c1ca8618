#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZKSmartTool {

// Gzip compression of files and of every file of a directory tree, in place when
// source and destination are one file.
class CZKTLGZipTool
{
public:
    CZKTLGZipTool& operator=(const CZKTLGZipTool&) { return *this; }

    static bool ZipFile(const std::wstring& source, const std::wstring& destination);
    // Data that is not gzip is copied unchanged.
    static bool UnZipFile(const std::wstring& source, const std::wstring& destination);
    // The content of gzip data in memory; false for data that is not whole gzip.
    static bool UnZipBytes(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& content);
    // Replaces every file of the tree by its ".gz" file; an empty path or a root is refused.
    static void GZipByDir(const std::wstring& dir);
    // Replaces every ".gz" file of the tree (extension in any case) by its content.
    static void UnGZipByDir(const std::wstring& dir);

private:
    CZKTLGZipTool() = default;
    ~CZKTLGZipTool() = default;

    static bool ForDealSameFile(const std::wstring& source, const std::wstring& destination, bool compress);
    static bool ZipOneFile(const std::wstring& source, const std::wstring& destination);
    static bool UnZipOneFile(const std::wstring& source, const std::wstring& destination);
};

}  // namespace ZKSmartTool
