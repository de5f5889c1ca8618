#pragma once

// One headless engine for the test program and, per test, a project manager
// on it with a new project in a fresh folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/TempDir.h"

namespace ImportTest {

using namespace ZKSmartDB;

std::string Narrow(const std::wstring& text);

class ImportEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<IZKDBComp*> Comps(const std::wstring& type = L"") const;
    std::vector<CZKDBMod*> Mods(const std::wstring& type = L"") const;
    // The project's resource root, "/" separated, without a final "/".
    std::wstring Root() const;
    std::string LastError() const { return Narrow(mgr->GetLastError()); }

    TempDir temp{"zkdb-import"};
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
};

}  // namespace ImportTest
