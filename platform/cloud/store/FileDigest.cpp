/*
 * Measures, unpacks and packs files in chunks of 1 MiB, so memory use does not grow with the file.
 * DigestFile gives size and MD5 of a file as it is, while GunzipFile gives those of the unpacked
 * content and can write that content out in the same pass. Files read or written through stdio
 * close themselves on every return path.
 */
#include "platform/cloud/store/FileDigest.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/cloud/Crypto.h"

namespace LocalCloud {

namespace {

constexpr std::size_t chunk = 1 << 20;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::string& path, const char* mode)
{
    // An empty path gives a null file without an attempt to open it, which GunzipFile uses for "no
    // target".
    return File(path.empty() ? nullptr : std::fopen(path.c_str(), mode));
}

} // namespace

bool DigestFile(const std::string& path, ContentDigest& digest)
{
    const File file = open(path, "rb");
    if (!file)
        return false;
    Md5Digest md5;
    std::vector<unsigned char> buffer(chunk);
    digest.size = 0;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        md5.Update(buffer.data(), n);
        digest.size += n;
    }
    // fread returns 0 both at the end and on an error, so only ferror tells a complete digest from
    // a broken one.
    if (std::ferror(file.get()))
        return false;
    digest.md5 = md5.Hex();
    return true;
}

GunzipResult GunzipFile(const std::string& source, const std::string& target, ContentDigest& content,
                        std::uint64_t maxContentBytes)
{
    const File in = open(source, "rb");
    if (!in)
        return GunzipResult::NotGzip;
    // With an empty target the content is only measured. Otherwise the target is emptied here,
    // before the source is known to be gzip, and a failure later leaves what was written so far.
    const File out = open(target, "wb");
    if (!target.empty() && !out)
        return GunzipResult::WriteFailed;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept only the gzip format, not a bare zlib stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return GunzipResult::NotGzip;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> cleanup(&stream, inflateEnd);
    std::vector<unsigned char> input(chunk);
    std::vector<unsigned char> output(chunk);
    Md5Digest md5;
    content.size = 0;
    bool readAny = false;
    int status = Z_OK;
    for (;;) {
        if (stream.avail_in == 0) {
            const std::size_t n = std::fread(input.data(), 1, input.size(), in.get());
            if (n == 0)
                break;
            readAny = true;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(n);
        }
        // A gzip file may hold several members in a row. Their contents are joined, and size and
        // MD5 run on across them.
        if (status == Z_STREAM_END) {
            // Another member follows.
            if (inflateReset(&stream) != Z_OK)
                return GunzipResult::NotGzip;
        }
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return GunzipResult::NotGzip;
        const std::size_t produced = output.size() - stream.avail_out;
        // No output while input is left means that inflate cannot go on, so this ends a loop that
        // would otherwise not finish.
        if (produced == 0 && status == Z_BUF_ERROR && stream.avail_in != 0)
            return GunzipResult::NotGzip;
        md5.Update(output.data(), produced);
        content.size += produced;
        // The limit is tested after each chunk and before its write, so the target never grows
        // past maxContentBytes.
        if (content.size > maxContentBytes)
            return GunzipResult::TooLarge;
        if (out && std::fwrite(output.data(), 1, produced, out.get()) != produced)
            return GunzipResult::WriteFailed;
    }
    // An empty file, or one cut off inside a member, does not end with Z_STREAM_END and is refused
    // here.
    if (!readAny || status != Z_STREAM_END || std::ferror(in.get()))
        return GunzipResult::NotGzip;
    // Buffered data may fail to reach the file only now, and the automatic close would drop that
    // error.
    if (out && std::fflush(out.get()) != 0)
        return GunzipResult::WriteFailed;
    content.md5 = md5.Hex();
    return GunzipResult::Ok;
}

bool GzipFile(const std::string& source, const std::string& target)
{
    const File in = open(source, "rb");
    if (!in)
        return false;
    gzFile out = gzopen(target.c_str(), "wb6");
    if (!out)
        return false;
    std::vector<unsigned char> buffer(chunk);
    bool ok = true;
    std::size_t n = 0;
    while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
        ok = gzwrite(out, buffer.data(), static_cast<unsigned>(n)) == static_cast<int>(n);
    // gzclose stands first so that it runs even after a failed write; it also writes the rest of
    // the data, so its result counts.
    ok = gzclose(out) == Z_OK && ok && !std::ferror(in.get());
    return ok;
}

bool HasGzipMagic(const std::string& path)
{
    const File file = open(path, "rb");
    unsigned char magic[2] = {0, 0};
    return file && std::fread(magic, 1, 2, file.get()) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

} // namespace LocalCloud
