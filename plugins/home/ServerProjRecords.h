#pragma once

// A project of the server's project list as the home plug-in keeps it.
#include <cstdint>
#include <map>
#include <string>

namespace HalvoEditor {

struct TServerProj {
    std::uint8_t type = 0;  // 0 scene project, 1 BIM project
    std::wstring name;
    std::wstring guid;
    std::wstring longitude;
    std::wstring latitude;
    bool isDemo = false;
    std::wstring iotCode;
    std::wstring earthConfig;
    std::wstring proj4;
    std::map<std::wstring, std::wstring> attributes;  // "deptId" in an SDK session
};

}  // namespace HalvoEditor
