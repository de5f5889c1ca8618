#pragma once

#include <map>
#include <string>

namespace ZKSmartDB {

// Pending resource changes of a project: files to upload and files to delete
// on the server, each by resource path (relative to the resource root) with
// its MD5 text. A path is in at most one of the two maps.
struct SZKDBResChange
{
    std::map<std::wstring, std::wstring> uploads;
    std::map<std::wstring, std::wstring> deletions;

    void RecordUpload(const std::wstring& path, const std::wstring& md5);
    void RecordDelete(const std::wstring& path, const std::wstring& md5);
};

}  // namespace ZKSmartDB
