// The tool library leaves GDAL and PROJ to the GDAL library beside it, which
// the first operation that needs them loads; this program links neither.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tool/gis/CZKTLGdalCvtCoord.h"
#include "core/tool/gis/CZKTLGdalCvtCoordFromWGS84.h"
#include "core/tool/gis/CZKTLGdalCvtCoordToWGS84.h"
#include "core/tool/gis/CZKTLGdalImage.h"
#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/gis/CZKTLShpDeal.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"
#include "testing/TempDir.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// The libraries of the names mapped into this process.
std::vector<std::string> loaded(const std::vector<std::string>& names)
{
    std::ifstream maps("/proc/self/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (mapped.find("/" + name) != std::string::npos)
            found.push_back(name);
    return found;
}

const std::vector<std::string> kGdalLibraries = {"libgdal.so", "libproj.so", ZK_SMART_TOOL_GDAL_LIBRARY};

// The libraries a loaded shared library names as needed, read from its dynamic section.
std::vector<std::string> neededBy(const char* name)
{
    std::vector<std::string> needed;
    void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return needed;
    const char* strings = nullptr;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
    for (const ElfW(Dyn)* entry = map->l_ld; strings != nullptr && entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_NEEDED)
            needed.emplace_back(strings + entry->d_un.d_val);
    dlclose(handle);
    return needed;
}

TEST(GdalLibrary, IsNoNeedOfTheToolLibraryNorAreGdalAndProj)
{
    const std::vector<std::string> needed = neededBy(ZK_SMART_TOOL_LIBRARY);
    ASSERT_FALSE(needed.empty());
    for (const std::string& library : needed)
        for (const char* left : {"libgdal", "libproj", ZK_SMART_TOOL_GDAL_LIBRARY})
            EXPECT_NE(library.rfind(left, 0), 0u) << library;
}

// What opens a project's terrain and converts its points without a
// reprojection needs neither GDAL nor PROJ; the first reprojection loads them
// with the GDAL library, once, however many threads ask at the same time.
TEST(GdalLibrary, ComesWithTheFirstOperationThatNeedsGdal)
{
    TempDir dir("gdal-loading");
    dir.write("layer.json", R"({"tilejson":"2.1.0","available":[[{"startX":0,"startY":0,"endX":1,"endY":0}]]})");
    const std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> terrain(ZKSmartTool::CreateCesiumTerMgr());
    ASSERT_TRUE(terrain->LoadLayerJson(dir.wide("layer.json")));
    ASSERT_TRUE(terrain->InitByBox(CZKIMPosition(116.0, 39.0, 0), CZKIMPosition(116.1, 39.1, 0)));
    ZKSmartTool::IZKTLCesiumTer* root = terrain->GetRootTerAry().front();
    ASSERT_TRUE(root->CreateFlatTer());
    ZKSmartZkg::SZKLGZkgGeoTrangle skirted;
    EXPECT_TRUE(ZKSmartTool::CZKTLGdalTool::GetTrangle(root->GetTerBuffer(), skirted));
    ZKSmartTool::CZKTLGdalCvtCoordToWGS84 toDegrees;
    ZKSmartTool::CZKTLGdalCvtCoordFromWGS84 fromDegrees;
    ASSERT_TRUE(toDegrees.ImportEPSG(ZKSmartTool::kWgs84EpsgCode));
    ASSERT_TRUE(fromDegrees.ImportEPSG(ZKSmartTool::kWgs84EpsgCode));
    EXPECT_EQ(toDegrees.CvtToMapPt(CZKIMPosition(116, 39, 0)).GetX(), 116);
    const ZKSmartTool::CZKTLGdalImage image;
    const ZKSmartTool::CZKTLGdalCvtCoord converter;
    const ZKSmartTool::CZKTLProj4Wrapper projection;
    const ZKSmartTool::CZKTLShpDeal shapes;
    EXPECT_EQ(loaded(kGdalLibraries), std::vector<std::string>());

    constexpr int kThreads = 4;
    std::vector<char> imported(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&imported, i] {
            ZKSmartTool::CZKTLGdalCvtCoordToWGS84 fromMercator;
            imported[i] = fromMercator.ImportEPSG(3857);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(imported, std::vector<char>(kThreads, 1));
    EXPECT_EQ(loaded(kGdalLibraries), kGdalLibraries);
}

}  // namespace
