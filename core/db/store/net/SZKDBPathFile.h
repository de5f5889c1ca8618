#pragma once

#include <string>

namespace ZKSmartDB {

// One downloadable resource as the cloud service lists it; a member the
// listing does not give stays empty.
struct SZKDBPathFile
{
    std::wstring path;          // resource path on the server
    std::wstring md5;           // 32 lower-case hexadecimal digits
    std::wstring downloadUrl;   // base URL of the storage that serves the body
    std::wstring downloadPath;  // path under downloadUrl, used unchanged
};

}  // namespace ZKSmartDB
