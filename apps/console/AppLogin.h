#pragma once

#include <string>

namespace ZKSmartDB {
class CZKDBNetAccess;
}

// Logs in with an application's id and secret and waits for the answer; the
// service's error text, empty on success.
std::wstring LoginWithApp(ZKSmartDB::CZKDBNetAccess* net, const std::wstring& appid, const std::wstring& secret);
