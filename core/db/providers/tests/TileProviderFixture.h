#pragma once

// The terrain and map tile provider against the tile services of the local
// cloud service: one headless engine and one service for the program, and
// per test the real project manager with a project in a fresh folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"
#include "testing/TempDir.h"
#include "testing/engine/context/HeadlessContext.h"
#include "tools/sample_data/TileServiceData.h"

namespace TileTest {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartDB::CZKDBModTileProvider;
using ZKSmartTool::IZKTLCesiumTer;

using namespace ZKSmartDB::testing::tiles;

HeadlessContext& Engine();
LocalCloud::testing::ServerProcess& Server();

std::wstring ServiceUrl(const std::string& rest);
// A WMTS layer of the service: "city" and "quads" in EPSG:4326, "merc" in EPSG:3857.
std::wstring MapUrl(const std::string& layer = "city", const std::string& set = "EPSG:4326",
                    const std::string& extra = "");
std::wstring TerUrl();

// Looking straight down from the height above the point.
ZKSmartPyramid::SZKTLCamera Above(double x, double y, double height);

// The requests of the service after the sequence number: map tiles by the
// level of their TileMatrix, and every request as "route?query status".
struct Requests
{
    std::vector<int> map;
    std::vector<std::string> all;
};
Requests RequestsSince(std::int64_t seq);
std::size_t CountOf(const std::vector<std::string>& requests, const std::string& part);
std::int64_t LastSeq();
int Deepest(const std::vector<int>& levels);

class TileProvider : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ZKSmartDB::CZKDBUpdateMgr* Update() const { return static_cast<ZKSmartDB::CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    Requests Since() const { return RequestsSince(mark); }
    // Levels of the terrain tiles in the provider's cache.
    std::vector<int> CachedTerrain() const;
    // The scene point of a geographic one.
    CZKIMPosition Scene(double lon, double lat) const { return provider->CvtTerPt(CZKIMPosition(lon, lat, 0)); }
    // A provider of the project with its services read.
    bool Make(const std::wstring& terUrl, const std::wstring& mapUrl);
    std::wstring Folder() const;
    // One selection pass, then the frame that builds what it handed on.
    void Pass(const ZKSmartPyramid::SZKTLCamera& camera);
    // Passes until the service has had no request in a row of passes, at most 20 s.
    void Settle(const ZKSmartPyramid::SZKTLCamera& camera);
    // Passes until `done` holds, at most 20 s; whether it held.
    bool PassUntil(const ZKSmartPyramid::SZKTLCamera& camera, const std::function<bool()>& done);
    // The triangles a tile of the key shows, with the node's terrain.
    ZKSmartZkg::SZKLGZkgGeoTrangle TileTriangles(IZKTLCesiumTer* node);

    // The geographic height of the project's centre, set before SetUp.
    double centreHeight = 0.0;
    TempDir temp{"zkdb-tile-proj"};
    std::unique_ptr<ZKSmartDB::CZKDBProjMgr> mgr;
    ZKSmartDB::CZKDBProj* proj = nullptr;
    CZKDBModTileProvider* provider = nullptr;
    std::int64_t mark = 0;
};

}  // namespace TileTest
