/*
 * Tests the director's image and mesh helpers, and the context's image cache and model builder, on
 * files made in the temporary folder. Two writers supply the input: an image of a given size and a
 * mesh with two surfaces. Converting images and creating meshes work here without a started
 * engine, while the tests that load a world or build a model start it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/engine/host/director/tests/HostFixture.h"
#include "core/engine/wrap/image/IZKUNImageMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Image.h"
#include "platform/engine/Mesh.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
// returns void.
void WriteImage(const std::string& path, int width, int height) {
    const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
    image->create2D(width, height, Unigine::Image::FORMAT_RGBA8);
    ASSERT_TRUE(image->save(path.c_str()));
}

// One triangle per surface, the second surface shifted along x.
void WriteTwoSurfaceMesh(const std::string& path) {
    CZKUNMesh mesh = GetIUNDirector()->CreateMesh(L"");
    // The triangles span x from 0 to 1 and from 10 to 11, so x alone tells which surface a vertex
    // came from.
    for (double x : {0.0, 10.0}) {
        ZKSmartZkg::SZKLGZkgGeoTrangle tri;
        tri.positions = {CZKIMPosition(x, 0, 0), CZKIMPosition(x + 1, 0, 0), CZKIMPosition(x, 1, 0)};
        tri.indices = {0, 1, 2};
        ASSERT_TRUE(mesh.AddTrangle(tri, true));
    }
    ASSERT_TRUE(mesh.GetMeshPtr()->save(path.c_str()));
}

}  // namespace

using DirectorUtilities = HostFixture;

TEST_F(DirectorUtilities, ConvertImageMipmapWritesPowerOfTwoImageToTheTarget) {
    const std::string folder = m_temp.path().string() + "/";
    // Neither side is a power of two, and the name has two dots: without a target only the last
    // extension is split off, so the result is tex.v1-mipmap.png.
    WriteImage(folder + "tex.v1.png", 3, 5);
    struct Case {
        std::wstring target;
        std::string written;
    } cases[] = {
        {L"", "tex.v1-mipmap.png"},
        {CZKTLStrTool::CvtUtf8ToWStr(folder + "chosen.png"), "chosen.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(GetIUNDirector()->ConvertImageMipmap(CZKTLStrTool::CvtUtf8ToWStr(folder + "tex.v1.png"), c.target));
        const Unigine::Ptr<Unigine::Image> written = Unigine::Image::create((folder + c.written).c_str());
        ASSERT_TRUE(written);
        // The 3 by 5 source becomes 4 by 4, so the width is rounded up and the height down.
        EXPECT_EQ(written->getWidth(), 4);
        EXPECT_EQ(written->getHeight(), 4);
    }
    const LogCapture log;
    EXPECT_FALSE(GetIUNDirector()->ConvertImageMipmap(CZKTLStrTool::CvtUtf8ToWStr(folder + "missing.png"), L""));
    // A missing source must leave no output file behind, besides the false result and the logged
    // error.
    EXPECT_FALSE(std::filesystem::exists(folder + "missing-mipmap.png"));
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(DirectorUtilities, CreateMeshGivesEmptyOrLoadedMesh) {
    const CZKUNMesh empty = GetIUNDirector()->CreateMesh(L"");
    ASSERT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetTrangleNum(), 0);

    const std::string path = m_temp.path().string() + "/two.mesh";
    WriteTwoSurfaceMesh(path);
    EXPECT_EQ(GetIUNDirector()->CreateMesh(CZKTLStrTool::CvtUtf8ToWStr(path)).GetTrangleNum(), 2);
}

TEST_F(DirectorUtilities, ImageCacheExistsBeforeStartAndIsClearedByLoadWorld) {
    const std::string image = m_temp.path().string() + "/a.png";
    WriteImage(image, 4, 4);
    // The same cache pointer is used before the start and after both loads, so starting the engine
    // must not replace the cache.
    IZKUNImageMgr* cache = m_context->GetImageMgr();
    ASSERT_TRUE(cache);
    ASSERT_TRUE(cache->LoadImage(L"a", CZKTLStrTool::CvtUtf8ToWStr(image)));

    StartAndSettle();
    m_context->LoadWorld(L"absent");
    EXPECT_TRUE(cache->GetImage(L"a")) << "a missing world leaves the cache alone";
    WriteWorld("present");
    m_context->LoadWorld(L"present");
    // No frame runs between the load and this check, so LoadWorld() itself has to clear the cache.
    EXPECT_FALSE(cache->GetImage(L"a"));
}

TEST_F(DirectorUtilities, BuildMeshFromModelGroupsEqualSurfacesInWorldSpace) {
    StartAndSettle();
    const std::string path = m_temp.path().string() + "/two.mesh";
    WriteTwoSurfaceMesh(path);
    std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether> surfaces;

    {
        const LogCapture log;
        EXPECT_FALSE(m_context->BuildMeshFromModel(
            CZKTLStrTool::CvtUtf8ToWStr(m_temp.path().string() + "/no.mesh"), surfaces));
        EXPECT_FALSE(log.errors.empty());
    }
    // A failed build must leave the caller's map as it was.
    EXPECT_TRUE(surfaces.empty());

    ASSERT_TRUE(m_context->BuildMeshFromModel(CZKTLStrTool::CvtUtf8ToWStr(path), surfaces));
    // Both surfaces get the same key and are merged into one entry: two triangles with three
    // corners each give 6 positions and 6 indices.
    ASSERT_EQ(surfaces.size(), 1u);
    const auto& [key, gether] = *surfaces.begin();
    EXPECT_EQ(key.code1, 1);
    ASSERT_EQ(gether.trangleMap.size(), 1u);
    const ZKSmartZkg::SZKLGZkgGeoTrangle& both = gether.trangleMap.begin()->second;
    ASSERT_EQ(both.positions.size(), 6u);
    EXPECT_EQ(both.indices.size(), 6u);
    // Position 3 is the first corner of the second triangle, so 10 shows that the surfaces are
    // appended in order and keep their place.
    EXPECT_DOUBLE_EQ(both.positions[3].GetX(), 10.0);
}
