#pragma once

#include <string>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

// Brings stored city projects ("CIM", "SUBCIM") up to the current data version.
class IZKDBUpgradeMgr
{
public:
    virtual bool NeedUpgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) = 0;
    // True when the project is current or has been upgraded.
    virtual bool UpgradeProj(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) = 0;
    virtual ~IZKDBUpgradeMgr() = default;
};

}  // namespace ZKSmartDB
