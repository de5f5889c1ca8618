/*
 * Compresses and decompresses files with zlib, reading and writing a block at a time. Single-file
 * calls go through one dispatcher, which picks the pass for the direction and decides whether it
 * may write straight to the destination or needs a temporary file. The tree calls hand a walker to
 * the depth-first directory walk; each file found comes back through the single-file calls, and
 * its original is deleted only after success. In-memory decompression is separate and drives
 * inflate itself.
 */
#include "core/tool/util/CZKTLGZipTool.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLGZipFileWalker.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

namespace {

constexpr std::size_t kCopyBufferSize = 0x4000;
// Must stay lower case: the un-gzip walker compares it with a lower-cased extension.
const std::wstring kGzExtension = L".gz";
const std::wstring kTemporarySuffix = L".gztmp";

// unique_ptr skips the deleter for a null pointer, so a failed open closes nothing. The result of
// the close is lost here, which is why the success paths release the output handle and close it
// themselves.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct GzCloser
{
    void operator()(gzFile_s* file) const { gzclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
using GzHandle = std::unique_ptr<gzFile_s, GzCloser>;

std::string nativeText(const std::wstring& path)
{
    return detail::toNativePath(path).string();
}

// One file written two ways ("a.txt" and "./A.TXT" on a case-insensitive disk, or
// one entry reached through two relative forms).
bool isSameFile(const std::wstring& source, const std::wstring& destination)
{
    // Normalizing changes the text, so it works on copies and the caller's spelling is kept for
    // disk access.
    std::wstring a = source;
    std::wstring b = destination;
    CZKTLStrTool::NormalizePath(a);
    CZKTLStrTool::NormalizePath(b);
    if (a == b)
        return true;
    // With an error code, a destination that does not exist yet gives false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::equivalent(detail::toNativePath(source), detail::toNativePath(destination), error);
}

void walkTree(const std::wstring& dir, IZKTLFoundFileCall& walker)
{
    if (detail::treeOperand(dir).empty())
        return;
    // The walk needs a final separator, and the walkers join directory and file name by plain
    // concatenation.
    std::wstring base = dir;
    CZKTLStrTool::AddEndExDir(base);
    CZKTLFileTool::WalkDfsDir(base, L"*.*", &walker);
}

}  // namespace

bool CZKTLGZipTool::ZipFile(const std::wstring& source, const std::wstring& destination)
{
    return ForDealSameFile(source, destination, true);
}

bool CZKTLGZipTool::UnZipFile(const std::wstring& source, const std::wstring& destination)
{
    return ForDealSameFile(source, destination, false);
}

void CZKTLGZipTool::GZipByDir(const std::wstring& dir)
{
    CZKTLGZipFileWalker walker;
    walkTree(dir, walker);
}

void CZKTLGZipTool::UnGZipByDir(const std::wstring& dir)
{
    CZKTLUnGZipFileWalker walker;
    walkTree(dir, walker);
}

bool CZKTLGZipTool::ForDealSameFile(const std::wstring& source, const std::wstring& destination, bool compress)
{
    auto pass = compress ? &CZKTLGZipTool::ZipOneFile : &CZKTLGZipTool::UnZipOneFile;
    // Opening the destination for writing truncates it. For two different files that is harmless,
    // but for one file it would empty the source before the first read, hence the detour below.
    if (!isSameFile(source, destination))
        return pass(source, destination);
    // The temporary file sits beside the source under its real name: the lower-cased
    // form is for comparing only.
    const std::wstring temporary = source + kTemporarySuffix;
    if (!pass(source, temporary))
        return false;
    // The source is replaced only now, when the temporary file is complete and closed.
    if (CZKTLFileTool::MoveFileW(temporary, destination))
        return true;
    CZKTLFileTool::Delete(temporary);
    return false;
}

bool CZKTLGZipTool::ZipOneFile(const std::wstring& source, const std::wstring& destination)
{
    FileHandle in(std::fopen(nativeText(source).c_str(), "rb"));
    if (!in)
        return false;
    GzHandle out(gzopen(nativeText(destination).c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buffer(kCopyBufferSize, 0);
    for (;;) {
        // A file of 40000 bytes arrives as 16384, 16384 and 7232 bytes, then 0 ends the loop.
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in.get());
        // fread returns a short count for an error as well as for the end of the file, so the
        // error is tested before a count of 0 is taken as the end.
        if (std::ferror(in.get()) != 0)
            return false;
        if (count == 0)
            break;
        if (gzwrite(out.get(), buffer.data(), unsigned(count)) != int(count))
            return false;
    }
    // Closing flushes the last block; a failure there is a failed write.
    return gzclose(out.release()) == Z_OK;
}

bool CZKTLGZipTool::UnZipOneFile(const std::wstring& source, const std::wstring& destination)
{
    GzHandle in(gzopen(nativeText(source).c_str(), "rb"));
    if (!in)
        return false;
    FileHandle out(std::fopen(nativeText(destination).c_str(), "wb"));
    if (!out)
        return false;
    std::vector<char> buffer(kCopyBufferSize, 0);
    for (;;) {
        // The result is signed: negative for an error, 0 at the end of the data, otherwise the
        // number of unpacked bytes.
        const int count = gzread(in.get(), buffer.data(), unsigned(buffer.size()));
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (std::fwrite(buffer.data(), 1, std::size_t(count), out.get()) != std::size_t(count))
            return false;
    }
    // Buffered bytes may reach the disk only here, so the close decides success. release() keeps
    // the deleter from closing the file a second time.
    return std::fclose(out.release()) == 0;
}

void CZKTLGZipFileWalker::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    const std::wstring path = dir + fileName;
    if (CZKTLGZipTool::ZipFile(path, path + kGzExtension))
        CZKTLFileTool::Delete(path);
}

void CZKTLUnGZipFileWalker::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    std::wstring extension = CZKTLFileTool::GetExtName(fileName);
    CZKTLStrTool::MakeLower(extension);
    if (extension != kGzExtension)
        return;
    const std::wstring path = dir + fileName;
    // Cutting by length keeps the case of the rest: "Log.TXT.GZ" becomes "Log.TXT".
    if (CZKTLGZipTool::UnZipFile(path, path.substr(0, path.size() - kGzExtension.size())))
        CZKTLFileTool::Delete(path);
}

bool CZKTLGZipTool::UnZipBytes(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& content)
{
    // Zeroed allocator fields make zlib use its own default allocator.
    z_stream stream{};
    // 16 + window bits: a gzip header and trailer, not zlib's.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    int status = Z_OK;
    // Data that breaks off early cannot loop forever: with no input left and no progress possible,
    // inflate returns Z_BUF_ERROR, which ends the loop and fails the check for Z_STREAM_END.
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Appended before the status is looked at, because the call that reports the end of the
        // stream can also deliver the last bytes.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    // The caller's vector is touched only on success.
    content = std::move(out);
    return true;
}

}  // namespace ZKSmartTool
