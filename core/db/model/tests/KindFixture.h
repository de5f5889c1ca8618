#pragma once

// One headless engine for the program and, per test, a project manager on it
// with a project whose resources lie in a fresh folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/db/model/CZKDBAss.h"
#include "core/db/model/ShowRecords.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "testing/TempDir.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

namespace KindTest {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// count separate triangles in the XY plane from x, each 1 x 1, with normals +z.
SZKLGZkgGeoTrangle Triangles(int count, double x = 0.0);
MatMap MapOf(const SZKTLMat& mat, const SZKLGZkgGeoTrangle& set);
// Every position of the record's surface batches whose key passes the test.
std::size_t PositionsWhere(const SZKDBShowInfo& info, const std::function<bool(const SZKTLSurfaceIndex&)>& test);

class KindFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ZKSmartUnigine::IZKUNSceneManager* Scene() const { return SharedEngine()->GetSceneManager(); }
    // "/proj_<guid>/<relative>".
    std::wstring ResPath(const std::string& relative) const;
    // The resource path relative to the test folder, the resource root.
    static std::string Local(const std::wstring& resPath);
    // Writes a glTF scene (text, binary or b3dm by the extension) at the
    // resource path through the scene writer; fill adds its nodes.
    void WriteGltf(const std::wstring& resPath, const std::function<void(ZKSmartTool::CZKTLGltfSence&)>& fill);
    // Hands the object to the manager; its assembly.
    CZKDBAss* Add(CZKDBMod* mod);
    // Fills the record as the assembly's preparation would.
    std::wstring Show(CZKDBMod& mod, SZKDBShowInfo& info);
    // Prepares and builds the assembly now, as a build job and the frame would.
    void Build(CZKDBAss* ass);

    TempDir temp{"zkdb-kinds"};
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
};

}  // namespace KindTest
