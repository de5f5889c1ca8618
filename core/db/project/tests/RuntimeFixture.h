#pragma once

// One headless engine for the whole test program and, per test, a fake
// project manager on it with a project in a fresh folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/db/model/CZKDBAss.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "testing/TempDir.h"
#include "core/db/base/IZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

namespace RuntimeTest {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using Float4 = std::array<float, 4>;

HeadlessContext& Engine();
// A path in the folder that holds the engine's data folder "Data".
std::string EngineFile(const std::string& relative);
// "<engine data>/<name>.world", empty.
void WriteWorld(const std::string& name);

SZKFTGuid Guid(int n);
CZKIMTransf Translation(double x, double y, double z);
// count separate triangles in the XY plane around x, each 1 x 1.
ZKSmartZkg::SZKLGZkgGeoTrangle Triangles(int count, double x = 0.0);
// A show record of the triangles under one surface key of the material.
SZKDBShowInfo ShowOf(const ZKSmartZkg::SZKLGZkgGeoTrangle& triangles, const ZKSmartPyramid::SZKTLMat& mat = {});
// A square footprint of side 2 around (x, y), from z 0 to 2.
ZKSmartPyramid::SZKTLBorderInfo BorderAt(double x, double y);
// What the shader of a base material reads at an instance's texel.
Float4 PatchTexel(const char* material, const char* texture, std::int32_t id);
Float4 RowOf(const CZKIMTransf& transf, int row);
// Polls the condition until it holds or ten seconds passed.
template <class Pred>
bool Eventually(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ZKSmartUnigine::IZKUNSceneManager* Scene() const { return Engine()->GetSceneManager(); }
    CZKDBUpdateMgr* Update() const { return static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    // Hands the object to the manager; its assembly.
    CZKDBAss* Add(CZKDBMod* mod);
    // Prepares and builds the assembly now, as a build job and the frame would.
    void Build(CZKDBAss* ass);
    // A manager on the engine with a new project in the test's folder.
    void StartManager();
    // Saved, then a fresh manager on the same root, the stored components of the project loaded.
    void Reopen();

    TempDir temp{"zkdb-runtime"};
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
};

}  // namespace RuntimeTest
