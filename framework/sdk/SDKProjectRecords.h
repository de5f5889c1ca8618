#pragma once

#include <list>
#include <map>
#include <string>

namespace HalvoSDK {

// One department of the enterprise's organisation tree.
struct TOrgNode {
    std::wstring id;
    std::wstring name;
    bool isProject = false;  // a project department
    std::list<TOrgNode> children;
};

// A local project as the SDK plug-in knows it.
struct TLocalProjInfo {
    std::wstring guid;
    std::wstring name;
    std::map<std::wstring, std::wstring> customMap;
};

// A scene project of the server. The fields keep this order.
struct TSceneProjInfo {
    bool flag = false;
    std::wstring name;
    std::wstring guid;
    std::wstring x;
    std::wstring y;
    bool secondFlag = false;
    std::wstring code;
    std::wstring basemap;
    std::wstring proj4;
    std::map<std::wstring, std::wstring> customMap;  // "deptId", "deptName"
};

// The SDK's project modes.
enum EProjMode { ProjModeCIM = 0, ProjModeBIM = 1 };

}  // namespace HalvoSDK
