/*
 * Compares the header of a binary tile content with its extension and its real size.
 * CheckContentFile reads the size and first bytes from disk and leaves the verdict to
 * CheckContentHeader; both return an empty text for extensions without a known header.
 */
#include "core/db/providers/TileContentCheck.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// Magic, version and byte length, each four bytes.
constexpr std::size_t kHeaderSize = 12;

// Null means that the extension has no header to check, which both callers take as a pass.
const char* MagicOf(const std::wstring& extension)
{
    if (extension == L".b3dm")
        return "b3dm";
    if (extension == L".i3dm")
        return "i3dm";
    if (extension == L".pnts")
        return "pnts";
    if (extension == L".cmpt")
        return "cmpt";
    if (extension == L".glb")
        return "glTF";
    return nullptr;
}

}  // namespace

std::wstring CheckContentHeader(const std::wstring& extension, const unsigned char* head, std::size_t headSize,
                                std::uint64_t fileSize)
{
    const char* magic = MagicOf(extension);
    if (!magic)
        return std::wstring();
    // The size is tested first, so the comparison and the length bytes below stay inside the
    // buffer.
    if (headSize < kHeaderSize || std::memcmp(head, magic, 4) != 0)
        return L"not a " + extension.substr(1) + L" content";
    // The length is little-endian: the bytes 10 27 00 00 (hex) give 10000, so a file cut off at
    // 4096 bytes is reported.
    const std::uint64_t length = std::uint64_t(head[8]) | std::uint64_t(head[9]) << 8 |
                                 std::uint64_t(head[10]) << 16 | std::uint64_t(head[11]) << 24;
    if (length != fileSize)
        return L"content of " + std::to_wstring(fileSize) + L" bytes, its header says " + std::to_wstring(length);
    return std::wstring();
}

std::wstring CheckContentFile(const std::wstring& absPath)
{
    std::wstring extension = CZKTLFileTool::GetExtName(absPath);
    CZKTLStrTool::MakeLower(extension);
    // Asked before the disk is touched, so a missing file with another extension passes too.
    if (!MagicOf(extension))
        return std::wstring();
    const std::filesystem::path file(CZKTLStrTool::CvtWStrToUtf8(absPath));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return L"content not readable";
    unsigned char head[kHeaderSize] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), kHeaderSize);
    // A file shorter than the header gives a smaller count and is reported as not being such
    // content.
    return CheckContentHeader(extension, head, std::size_t(in.gcount()), size);
}

}  // namespace ZKSmartDB
