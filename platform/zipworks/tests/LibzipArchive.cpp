/*
 * Builds test archives through libzip, which collects the added entries and writes the file only
 * in zip_close. Until then the sources must stay readable, so AddFile hands over a heap copy and
 * AddZeros a callback that makes its bytes on demand. An archive that was not closed successfully
 * is discarded by the destructor.
 */
#include "platform/zipworks/tests/LibzipArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>

namespace {

struct ZeroSource
{
    zip_uint64_t size;
    zip_uint64_t given = 0;
};

// Answers libzip's source commands. The state belongs to the source and is deleted on
// ZIP_SOURCE_FREE, so it must come from `new`.
zip_int64_t zeroSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* zeros = static_cast<ZeroSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Starts again from zero, so the source can be read more than once.
        zeros->given = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // A size of 10 read in pieces of 8 gives 8, 2 and then 0, which tells libzip that the data
        // has ended.
        const zip_uint64_t n = std::min(length, zeros->size - zeros->given);
        std::memset(data, 0, n);
        zeros->given += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zeros->size;
        stat->mtime = 0;
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_FREE:
        delete zeros;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

}  // namespace

LibzipArchive::LibzipArchive(const std::string& path)
{
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive_, nullptr) << path << ": libzip error " << code;
}

LibzipArchive::~LibzipArchive()
{
    if (archive_) zip_discard(archive_);
}

void LibzipArchive::AddFile(const std::string& name, const std::string& data, bool stored, std::time_t mtime)
{
    // libzip frees the copy with the source, but never an empty one.
    void* copy = data.empty() ? nullptr : std::malloc(data.size());
    if (copy) std::memcpy(copy, data.data(), data.size());
    zip_source_t* source = zip_source_buffer(archive_, copy, data.size(), 1);
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(archive_);
    zip_set_file_compression(archive_, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    // An `mtime` of 0 means none was asked for and leaves the time to libzip.
    if (mtime) zip_file_set_mtime(archive_, index, mtime, 0);
}

void LibzipArchive::AddFolder(const std::string& name)
{
    const zip_int64_t index = zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(archive_);
    zip_set_file_compression(archive_, index, ZIP_CM_STORE, 0);
}

void LibzipArchive::AddZeros(const std::string& name, unsigned long long size)
{
    zip_source_t* source = zip_source_function(archive_, zeroSource, new ZeroSource{size});
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, 0);
    ASSERT_GE(index, 0) << zip_strerror(archive_);
    // Level 1 is the fastest deflate setting, and zeros shrink well even so.
    zip_set_file_compression(archive_, index, ZIP_CM_DEFLATE, 1);
}

bool LibzipArchive::Close()
{
    const bool ok = zip_close(archive_) == 0;
    EXPECT_TRUE(ok) << zip_strerror(archive_);
    // zip_close frees the handle only on success; after a failure it is kept for the destructor to
    // discard.
    if (ok) archive_ = nullptr;
    return ok;
}
