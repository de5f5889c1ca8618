#pragma once

// A project manager without engine, a project in a fresh folder whose name
// has upper-case letters, the importers registered, and native model files
// written into the folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/SZKDBCompRecord.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"

namespace ImportTest {

using namespace ZKSmartDB;
using ZKSmartDB::testing::SZkgCityBlock;

std::string Narrow(const std::wstring& text);

// Records every progress call; OnProgress answers false from `stopAt` on.
class ProgressLog : public IZKDBImptZkgCall
{
public:
    void SetTotal(int value) override { total = value; }
    bool OnProgress(int index) override
    {
        indexes.push_back(index);
        return stopAt < 0 || index < stopAt;
    }
    void OnCompEnd(const SZKDBCompRecord& record) override { ended.push_back(record.comp.name); }

    int total = -1;
    int stopAt = -1;
    std::vector<int> indexes;
    std::vector<std::wstring> ended;
};

class ImportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the block as "<name>.zkg" in the test folder; its path.
    std::wstring WriteBlock(const SZkgCityBlock& block, const std::string& name = "block");
    // Writes the components under the head type as "<name>.zkg".
    std::wstring WriteComps(const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps, const std::string& name,
                            const std::wstring& type = L"test");
    // The resource root, ending with "/".
    std::wstring Root() const { return temp.wide("Root") + L"/"; }
    // The project's output folder of native model imports.
    std::wstring ModelFolder() const;
    std::vector<IZKDBComp*> Comps() const;
    std::vector<CZKDBMod*> Mods(const std::wstring& type = std::wstring()) const;
    std::string LastError() const { return Narrow(mgr->GetLastError()); }

    TempDir temp{"ZkImport"};
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
};

// A component of one box (metres) in the given classification.
ZKSmartZkg::SZKLGZkgComp BoxComp(const std::wstring& name, double x, const std::wstring& subType = L"外墙",
                                 const std::wstring& floor = L"F1", int cuts = 1);

}  // namespace ImportTest
