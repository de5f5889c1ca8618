#pragma once

// Rewrites the store of a city project ("CIM", "SUBCIM") step by step from
// its data version up to the current one, 3.
#include <memory>
#include <string>

#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartDB {

class CZKDBProj;
class CZKDBProjMgr;

class CZKDBUpgradeMgr : public IZKDBUpgradeMgr
{
public:
    static constexpr int kCurrentVersion = 3;

    void SetOwner(CZKDBProjMgr* owner) { m_owner = owner; }

    bool NeedUpgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) override;
    // False, with the reason in the last-error text and nothing written, for
    // a data version this program does not know.
    bool UpgradeProj(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) override;

private:
    CZKDBProjMgr* m_owner = nullptr;
};

// One step of the upgrade, on a project made for the step.
class CZKDBUpgradeVersion
{
public:
    explicit CZKDBUpgradeVersion(CZKDBProjMgr* owner) : m_owner(owner) {}
    virtual ~CZKDBUpgradeVersion() = default;
    virtual bool Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) = 0;

protected:
    // The project on its store and its row; null when either is missing.
    std::shared_ptr<CZKDBProj> Open(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir,
                                    ZKSmartTool::CZKTLJson& projRow) const;

    CZKDBProjMgr* m_owner;
};

// Version 0 to 2: geographic footprints to local ones, properties parsed, classification moved out.
class CZKDBUpgradeVersion_0 : public CZKDBUpgradeVersion
{
public:
    using CZKDBUpgradeVersion::CZKDBUpgradeVersion;
    bool Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) override;
};

// Version 1 to 2: BIM projects bound to their sub-projects.
class CZKDBUpgradeVersion_1 : public CZKDBUpgradeVersion
{
public:
    using CZKDBUpgradeVersion::CZKDBUpgradeVersion;
    bool Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) override;
};

// Version 2 to 3: configured parameters moved into "cimProperties".
class CZKDBUpgradeVersion_2 : public CZKDBUpgradeVersion
{
public:
    using CZKDBUpgradeVersion::CZKDBUpgradeVersion;
    bool Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir) override;
};

}  // namespace ZKSmartDB
