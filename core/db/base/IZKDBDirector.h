#pragma once

#include <string>

namespace ZKSmartDB {

class IZKDBProjMgr;

// The entry of the model database; it owns the project manager.
class IZKDBDirector
{
public:
    // Replaces the project manager by a new one for the service's base
    // address (none when empty); false, without a manager, for an address the
    // REST client refuses.
    virtual bool InitProjMgr(const std::wstring& baseUri) = 0;
    // Null before a successful InitProjMgr.
    virtual IZKDBProjMgr* GetProjMgr() = 0;
    virtual ~IZKDBDirector() = default;
};

}  // namespace ZKSmartDB
