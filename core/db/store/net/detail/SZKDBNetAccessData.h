#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/tool/util/CZKTLCustomScheduler.h"
#include "core/tool/util/CZKTLRestServ.h"

namespace ZKSmartDB {

// The login values a request is formed with, copied at once.
struct SZKDBLoginValues
{
    bool ossInner = false;
    std::wstring prefix;
    std::wstring cookie;
    std::wstring token;
};

// Private record of CZKDBNetAccess.
struct SZKDBNetAccessData
{
    static constexpr unsigned int requestTimeoutSeconds = 1800;
    static constexpr unsigned long uploadThreads = 4;
    static constexpr unsigned long downloadThreads = 8;
    static constexpr int transferPasses = 5;

    SZKDBNetAccessData();

    SZKDBLoginValues Values() const;
    // "Cookie" with the cookie when one is stored.
    ZKSmartTool::CZKTLRestServ::HeaderMap Headers() const;

    ZKSmartTool::CZKTLRestServ rest;
    // Continuations of requests read the login values on worker threads.
    mutable std::mutex loginMutex;
    SZKDBLoginValues login;
    // Extensions of resource paths whose files travel gzipped, compared case-sensitively.
    std::set<std::wstring> zipExtensions;
    std::mutex clientMutex;
    std::map<std::wstring, std::unique_ptr<ZKSmartTool::CZKTLRestServ>> clientsByBaseUrl;
    // Last, so that they go first and drop their pending work before the clients go.
    std::unique_ptr<ZKSmartTool::CZKTLCustomScheduler> uploadScheduler;
    std::unique_ptr<ZKSmartTool::CZKTLCustomScheduler> downloadScheduler;
};

}  // namespace ZKSmartDB
