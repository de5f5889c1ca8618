/*
 * Tells whether a city project's store is behind the current data version and runs the steps that
 * bring it up to date. Both entry points make a temporary project on the store and read its row to
 * get type and version. UpgradeProj then builds a list of steps in ascending order, and each step
 * opens the project anew, so only stored data passes from one step to the next. The first step
 * that fails ends the run, and what earlier steps wrote stays in the store.
 */
#include "core/db/project/CZKDBUpgradeMgr.h"

#include <vector>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"

namespace ZKSmartDB {

namespace {

bool isCityProjType(const std::wstring& type)
{
    return type == L"CIM" || type == L"SUBCIM";
}

}  // namespace

std::shared_ptr<CZKDBProj> CZKDBUpgradeVersion::Open(const ZKSmartFormat::SZKFTGuid& guid,
                                                     const std::wstring& rootDir,
                                                     ZKSmartTool::CZKTLJson& projRow) const
{
    std::shared_ptr<CZKDBProj> proj = m_owner->MakeTempProj(guid, rootDir);
    if (!proj || !proj->GetDataStore()->ReadRow(KIND_PROJ, guid, projRow))
        return nullptr;
    return proj;
}

bool CZKDBUpgradeMgr::NeedUpgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir)
{
    std::shared_ptr<CZKDBProj> proj = m_owner->MakeTempProj(guid, rootDir);
    ZKSmartTool::CZKTLJson row;
    if (!proj || !proj->GetDataStore()->ReadRow(KIND_PROJ, guid, row))
        return false;
    return isCityProjType(row[L"type"].AsStr()) && row[L"dataVersion"].AsInt() < kCurrentVersion;
}

bool CZKDBUpgradeMgr::UpgradeProj(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir)
{
    std::shared_ptr<CZKDBProj> proj = m_owner->MakeTempProj(guid, rootDir);
    ZKSmartTool::CZKTLJson row;
    if (!proj || !proj->GetDataStore()->ReadRow(KIND_PROJ, guid, row))
        return false;
    // Other project types have no steps, so they count as done, whatever their version.
    if (!isCityProjType(row[L"type"].AsStr()))
        return true;
    const int version = row[L"dataVersion"].AsInt();
    if (version == kCurrentVersion)
        return true;
    // Refused before a step is made: a store at version 4, for instance, must not be rewritten by
    // steps that end at 3.
    if (version < 0 || version > kCurrentVersion) {
        m_owner->SetLastError(L"the project's data version " + std::to_wstring(version) +
                              L" is unknown to this program (current " + std::to_wstring(kCurrentVersion) + L")");
        return false;
    }
    std::vector<std::shared_ptr<CZKDBUpgradeVersion>> steps;
    // The start version picks the entry point: 0 runs all three steps, 1 runs the last two, 2 runs
    // only the last. The order matters, as each step expects the form the one before it left.
    if (version <= 0)
        steps.push_back(std::make_shared<CZKDBUpgradeVersion_0>(m_owner));
    if (version <= 1)
        steps.push_back(std::make_shared<CZKDBUpgradeVersion_1>(m_owner));
    steps.push_back(std::make_shared<CZKDBUpgradeVersion_2>(m_owner));
    for (const auto& step : steps)
        if (!step->Upgrade(guid, rootDir))
            return false;
    return true;
}

}  // namespace ZKSmartDB
