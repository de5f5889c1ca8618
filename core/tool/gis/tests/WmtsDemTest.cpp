#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLCesiumTerMgr;
namespace http = web::http;

namespace {

// A 16 x 16 grey JPEG with a ramp from west to east.
std::vector<unsigned char> rampJpeg()
{
    GDALAllRegister();
    GDALDataset* memory = GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 16, 16, 1, GDT_Byte, nullptr);
    std::vector<unsigned char> pixels(16 * 16);
    for (int i = 0; i < 16 * 16; ++i)
        pixels[i] = static_cast<unsigned char>(16 * (i % 16));
    EXPECT_EQ(memory->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 16, 16, pixels.data(), 16, 16, GDT_Byte, 0, 0,
                                                 nullptr),
              CE_None);
    const char* path = "/vsimem/wmts_ramp.jpg";
    GDALDataset* jpeg =
        GetGDALDriverManager()->GetDriverByName("JPEG")->CreateCopy(path, memory, FALSE, nullptr, nullptr, nullptr);
    GDALClose(jpeg);
    GDALClose(memory);
    vsi_l_offset size = 0;
    GByte* data = VSIGetMemFileBuffer(path, &size, FALSE);
    std::vector<unsigned char> bytes(data, data + size);
    VSIUnlink(path);
    return bytes;
}

// A WMTS elevation service on 127.0.0.1 that serves one JPEG for every tile with
// a column of 0 or more (or refuses every tile) and records each query.
class LoopbackWmts
{
public:
    explicit LoopbackWmts(bool refuseAll)
        : refuseAll_(refuseAll), jpeg_(rampJpeg()),
          server_([this](http::http_request request) { handle(std::move(request)); })
    {
    }

    bool IsOpen() const { return server_.isOpen(); }
    std::wstring BaseUri() const { return server_.baseUri(); }
    std::vector<std::string> Queries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }

private:
    void handle(http::http_request request)
    {
        const std::string query = request.request_uri().query();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(request.request_uri().path() + "?" + query);
        }
        if (refuseAll_ || query.find("TileCol=-") != std::string::npos) {
            request.reply(http::status_codes::NotFound);
            return;
        }
        http::http_response response(http::status_codes::OK);
        response.headers().set_content_type("image/jpeg");
        response.set_body(jpeg_);
        request.reply(response);
    }

    bool refuseAll_;
    std::vector<unsigned char> jpeg_;
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    LoopbackHttpServer server_;  // last, so that it stops first
};

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The area sits in the first column of every level, so that every tile asks
// for neighbours in column -1.
const CZKIMPosition kMinimum(-179.99, 0.01, 0);
const CZKIMPosition kMaximum(-179.98, 0.02, 0);

}  // namespace

TEST(CesiumTerMgrWmts, BuildsTilesFromServedImagesAndCleansUp)
{
    LoopbackWmts server(false);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtWmtsDem(kMinimum, kMaximum, server.BaseUri(), dir.wide("wmts"), nullptr));

    const std::vector<std::string> queries = server.Queries();
    const std::string rootTile = "/wmts?layer=tile:hs_dem&style&tilematrixset=EPSG:4326&Service=WMTS&Request=GetTile"
                                 "&Version=1.0.0&Format=image/jpeg&TileMatrix=EPSG:4326:0&TileCol=0&TileRow=0";
    EXPECT_EQ(std::count(queries.begin(), queries.end(), rootTile), 1);
    EXPECT_TRUE(std::any_of(queries.begin(), queries.end(),
                            [](const std::string& q) { return q.find("TileCol=-1") != std::string::npos; }));
    // Every image is fetched once per build.
    for (const std::string& query : queries) {
        if (query.find("TileCol=-") == std::string::npos) {
            EXPECT_EQ(std::count(queries.begin(), queries.end(), query), 1) << query;
        }
    }

    // Level 11: tiles of 180 / 2048 degrees; column 0, row 1024 from the south.
    for (int level = 0; level < 12; ++level) {
        const int row = (1 << level) / 2;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "wmts" / std::to_string(level) / "0" /
                                            (std::to_string(row) + ".terrain")))
            << level;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".jpeg") << entry.path();

    const std::string layer = readText(dir.path() / "wmts/layer.json");
    EXPECT_NE(layer.find(R"("name":"wmsdeal")"), std::string::npos);
    EXPECT_NE(layer.find(R"("available":[[{"endX":0,"endY":0,"startX":0,"startY":0}],)"
                         R"([{"endX":0,"endY":1,"startX":0,"startY":1}],)"),
              std::string::npos)
        << layer;
}

TEST(CesiumTerMgrWmts, FailsWhenNoTileCanBeBuilt)
{
    LoopbackWmts server(true);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    EXPECT_FALSE(manager.CvtWmtsDem(kMinimum, kMaximum, server.BaseUri(), dir.wide("wmts"), nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "wmts/layer.json"));
    EXPECT_FALSE(server.Queries().empty());
    EXPECT_FALSE(manager.CvtWmtsDem(kMinimum, kMaximum, L"not a uri", dir.wide("bad"), nullptr));
}

TEST(CesiumTerMgrWmts, LayerNameIsEscapedInTheQuery)
{
    LoopbackWmts server(true);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    manager.SetWmtsDemLayer(L"dem&Request=Other");
    manager.CvtWmtsDem(CZKIMPosition(10.01, 10.01, 0), CZKIMPosition(10.02, 10.02, 0), server.BaseUri(),
                       dir.wide("wmts"), nullptr);
    const std::vector<std::string> queries = server.Queries();
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries[0].rfind("/wmts?layer=dem%26Request%3DOther&style&", 0), 0u) << queries[0];
}
