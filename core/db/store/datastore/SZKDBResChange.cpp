/*
 * Keeps the last action recorded for a path, erasing it from the opposite map before storing it.
 */
#include "core/db/store/datastore/SZKDBResChange.h"

namespace ZKSmartDB {

void SZKDBResChange::RecordUpload(const std::wstring& path, const std::wstring& md5)
{
    deletions.erase(path);
    uploads[path] = md5;
}

void SZKDBResChange::RecordDelete(const std::wstring& path, const std::wstring& md5)
{
    uploads.erase(path);
    deletions[path] = md5;
}

}  // namespace ZKSmartDB
