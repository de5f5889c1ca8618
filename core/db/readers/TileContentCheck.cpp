/*
 * Checks a binary 3D Tiles content by its first twelve bytes and its size. ReadContentFile() takes
 * both from the disk and hands them to ReadContentHeader(), which does the comparing and can also
 * be used on bytes in memory. MagicOf() decides for both whether an extension has a header to
 * check at all.
 */
#include "core/db/readers/TileContentCheck.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// Magic, version and byte length, each four bytes.
constexpr std::size_t kHeaderSize = 12;

constexpr std::uint32_t kGlbVersion = 2;

// nullptr means there is no header to check, which callers treat as a pass. The comparison is
// case-sensitive, so the extension has to be in lower case.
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

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The bytes 28 00 00 00 give 40.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

}  // namespace

SZKDBReadResult<SZKDBContentHeader> ReadContentHeader(const std::wstring& extension, const unsigned char* head,
                                                      std::size_t headSize, std::uint64_t fileSize)
{
    SZKDBReadResult<SZKDBContentHeader> result;
    const char* magic = MagicOf(extension);
    if (!magic)
        return result;
    // The size is tested first, so memcmp and the reads at offsets 4 and 8 stay inside the buffer.
    if (headSize < kHeaderSize || std::memcmp(head, magic, 4) != 0) {
        result.Fail(L"not a " + extension.substr(1) + L" content");
        return result;
    }
    SZKDBContentHeader& header = result.model;
    header.magic = magic;
    header.version = LittleEndian32(head + 4);
    header.byteLength = LittleEndian32(head + 8);
    // Too long is an error just as too short is. The header stays filled in and the version is
    // still looked at, so one content can yield an error and a warning.
    if (header.byteLength != fileSize)
        result.Fail(L"content of " + std::to_wstring(fileSize) + L" bytes, its header says " +
                    std::to_wstring(header.byteLength));
    const std::uint32_t known = extension == L".glb" ? kGlbVersion : 1;
    if (header.version != known)
        result.Warn(extension.substr(1) + L" version " + std::to_wstring(header.version) + L", read as version " +
                    std::to_wstring(known));
    return result;
}

SZKDBReadResult<SZKDBContentHeader> ReadContentFile(const std::wstring& absPath)
{
    std::wstring extension = CZKTLFileTool::GetExtName(absPath);
    CZKTLStrTool::MakeLower(extension);
    if (!MagicOf(extension))
        return {};
    const std::filesystem::path file(CZKTLStrTool::CvtWStrToUtf8(absPath));
    std::error_code error;
    // The overload with an error code reports a missing file without throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        SZKDBReadResult<SZKDBContentHeader> result;
        result.Fail(L"content not readable");
        return result;
    }
    unsigned char head[kHeaderSize] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), kHeaderSize);
    // gcount() is what was really read, so a file shorter than the header, or one that does not
    // open, fails as too short instead of passing zeros off as content.
    return ReadContentHeader(extension, head, std::size_t(in.gcount()), size);
}

}  // namespace ZKSmartDB
