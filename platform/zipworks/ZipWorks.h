#pragma once

#include <cstdint>
#include <string>

namespace ZipInterface {

// Zip archives of folders. One stateless instance serves the whole process, so
// threads may unpack and pack at the same time. Paths are UTF-8 and may use "\"
// or "/". A failed call keeps its reason for the calling thread.
class CZipWorks
{
public:
    static CZipWorks* CreateInstance();
    static void ReleaseInstance();

    // Unpacks every entry into `destFolder`, creating it. The archive is checked
    // whole first: a name that is absolute, starts with a drive letter or climbs
    // with "..", a symbolic link, an encrypted entry, an unknown compression
    // method, two entries for one path, entries whose data overlaps, a central
    // directory that is not where the end record puts it, a path too long for
    // the system, or files that together exceed the unpack limit or the free
    // space refuse it with nothing written. A read or CRC error, or an entry
    // whose data does not match its recorded size, stops the unpacking and keeps
    // what was written.
    bool UnZip(const std::string& zipFile, const std::string& destFolder);

    // The most that the files of one archive may unpack to, for the calls that
    // follow, from any thread (16 GiB at first).
    static void SetUnpackLimit(std::uint64_t bytes);
    static std::uint64_t GetUnpackLimit();

    // Packs the files and folders below `srcFolder` (symbolic links and the
    // archive itself left out) into `zipFile`, replacing it. An empty folder
    // gives an empty archive; a failure leaves no partial archive.
    bool Zip(const std::string& srcFolder, const std::string& zipFile);

    // Reason of the calling thread's last failed call.
    static const std::string& GetLastErrorText();

private:
    CZipWorks() = default;
};

}  // namespace ZipInterface
