#pragma once

#include <map>
#include <string>

namespace HalvoSDK {

// The session the SDK plug-in's login hands to the main program and the home
// plug-in. The fields keep this order.
struct CHalvoSession {
    std::wstring token;       // access token; empty after the SDK login
    std::wstring cookies;     // raw cookies gained at the heartbeat, joined with ","
    std::wstring serverAddr;  // the editor's project service: editor server URL + URL suffix
    std::wstring sdkAddr;     // editor server URL: device and organisation services
    std::wstring loginName;   // the chosen enterprise's name
    std::wstring appVer;      // handed on unchanged
    std::wstring iotToken;    // the client token
    bool isBimKit = false;
    std::map<std::wstring, std::wstring> extras;  // "epId", "epName"
};

}  // namespace HalvoSDK
