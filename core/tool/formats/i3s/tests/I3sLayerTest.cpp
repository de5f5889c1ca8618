/*
 * Loads layer documents from a temporary folder and checks what the layer reports afterwards. The
 * tests go through loadLayer, which writes the document, sets the path and loads; they then look
 * at the fields, the root node and the coordinate conversion. Failure cases matter as much as good
 * ones, since a failed load has to leave default values behind.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/i3s/CZKTLI3sNode.h"
#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/formats/i3s/tests/I3sFixture.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CreateI3sLayer;
using ZKSmartTool::CZKTLI3sNode;
using ZKSmartTool::IZKTLI3sLayer;

// The path is set before LoadLayer, which looks for the document below it. The result of the load
// goes out through `loaded`, so that a test can still inspect a layer whose load failed. The
// caller owns the returned layer.
std::unique_ptr<IZKTLI3sLayer> loadLayer(const I3sFolder& folder, const std::string& document, bool transf,
                                         bool* loaded = nullptr)
{
    folder.write("3dSceneLayer.json", document);
    std::unique_ptr<IZKTLI3sLayer> layer(CreateI3sLayer());
    layer->SetPath(folder.root(), folder.layerPath());
    const bool ok = layer->LoadLayer(transf);
    if (loaded != nullptr)
        *loaded = ok;
    return layer;
}

TEST(I3sLayer, ReadsTheLayerDocument)
{
    I3sFolder folder;
    bool loaded = false;
    auto layer = loadLayer(folder, R"({"id": 7, "name": "City", "layerType": "3DObject",
        "store": {"id": "{AB12-CD}", "version": "1.6", "rootNode": "./nodes/root",
                  "extent": [100, 200.5, 300, 400]}})",
                           false, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(layer->GetLayerFileName(), L"/3dSceneLayer.json");
    EXPECT_EQ(layer->GetRoot(), folder.root());
    EXPECT_EQ(layer->GetLayerPath(), L"/layer");
    EXPECT_EQ(layer->GetId(), 7);
    EXPECT_EQ(layer->GetName(), L"City");
    EXPECT_EQ(layer->GetLayerType(), L"3DObject");
    EXPECT_EQ(layer->GetVersion(), L"1.6");
    // The store id comes back in lower case, while name, type and version keep theirs.
    EXPECT_EQ(layer->GetStoreId(), L"{ab12-cd}");
    // The four extent numbers are west, south, east and north; both corners get height 0.
    EXPECT_EQ(layer->GetExtentBox(), CZKIMBoundingBox(CZKIMPosition(100, 200.5, 0), CZKIMPosition(300, 400, 0)));
    EXPECT_FALSE(layer->HasCoordTransf());
    ASSERT_NE(layer->GetRootNode(), nullptr);
    EXPECT_EQ(layer->GetRootNode()->GetNodeFile(), L"/nodes/root/3dNodeIndexDocument.json");
    EXPECT_EQ(layer->GetRootNode()->GetParent(), nullptr);
    EXPECT_EQ(layer->GetRootNode()->GetLayer(), layer.get());
}

// The last document is valid JSON with a name, but its root node lies outside the layer folder.
// The name must still read as empty, so a load that fails late may not leave fields from the
// document behind.
TEST(I3sLayer, FailsWithoutAUsableDocument)
{
    struct Case
    {
        const char* document;
    } cases[] = {{""}, {"{not json"}, {"{}"}, {R"({"name": "x", "store": {"rootNode": "../../outside"}})"}};
    for (const Case& c : cases) {
        I3sFolder folder;
        // Starting from true makes sure that the false comes from the load.
        bool loaded = true;
        auto layer = loadLayer(folder, c.document, true, &loaded);
        EXPECT_FALSE(loaded) << c.document;
        EXPECT_EQ(layer->GetName(), L"");
        EXPECT_EQ(layer->GetId(), 0);
        EXPECT_TRUE(layer->GetExtentBox().IsEmpty());
        EXPECT_EQ(layer->GetRootNode(), nullptr);
        EXPECT_EQ(layer->GetLayerFileName(), L"/3dSceneLayer.json");
    }
}

// An extent of three numbers is ignored without failing the load.
TEST(I3sLayer, KeepsTheDefaultExtentUnlessItHasFourNumbers)
{
    I3sFolder folder;
    auto layer = loadLayer(folder, R"({"store": {"rootNode": "./nodes/root", "extent": [1, 2, 3]}})", false);
    ASSERT_NE(layer->GetRootNode(), nullptr);
    EXPECT_TRUE(layer->GetExtentBox().IsEmpty());
}

// A wkt takes precedence, and a bad one is not replaced by the wkid next to it. The latestWkid
// counts only beside a wkid, where it is preferred: 102100 with 3857 works, while either 102100 or
// latestWkid alone does not.
TEST(I3sLayer, ChoosesTheSpatialReference)
{
    // 102100 is the ESRI code of Web Mercator, which GDAL refuses as an EPSG code.
    struct Case
    {
        const char* spatialReference;
        bool createTransf;
        bool hasTransf;
    } cases[] = {
        {R"({"wkid": 3857})", true, true},
        {R"({"wkid": 3857})", false, false},
        {R"({"wkid": 102100, "latestWkid": 3857})", true, true},
        {R"({"wkid": 102100})", true, false},
        {R"({"latestWkid": 3857})", true, false},
        {R"({"wkt": "not a wkt", "wkid": 3857})", true, false},
        {R"({"wkt": "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"})",
         true, true},
        {R"("3857")", true, false},
    };
    for (const Case& c : cases) {
        I3sFolder folder;
        auto layer = loadLayer(folder,
                               std::string(R"({"store": {"rootNode": "./nodes/root"}, "spatialReference": )") +
                                   c.spatialReference + "}",
                               c.createTransf);
        // An unusable spatial reference costs the layer its conversion, not its root node.
        ASSERT_NE(layer->GetRootNode(), nullptr);
        EXPECT_EQ(layer->HasCoordTransf(), c.hasTransf) << c.spatialReference;
    }
}

// Web Mercator reaches 180 degrees at pi * 6378137 = 20037508.34 metres. The result has longitude
// in X and latitude in Y, with the height passed through.
TEST(I3sLayer, ConvertsToLongitudeAndLatitude)
{
    I3sFolder folder;
    auto layer = loadLayer(folder, R"({"store": {"rootNode": "./r"}, "spatialReference": {"wkid": 3857}})", true);
    ASSERT_TRUE(layer->HasCoordTransf());
    const CZKIMPosition east = layer->CvtToWgs84(CZKIMPosition(20037508.342789244, 0.0, 12.0));
    EXPECT_NEAR(east.GetX(), 180.0, 1e-9);
    EXPECT_NEAR(east.GetY(), 0.0, 1e-9);
    EXPECT_NEAR(east.GetZ(), 12.0, 1e-9);
    const CZKIMPosition north = layer->CvtToWgs84(CZKIMPosition(0.0, 7361866.113, 0.0));
    EXPECT_NEAR(north.GetY(), 55.0, 1e-6);

    // Asking for a conversion without a spatial reference gives none, and points then come back as
    // they went in.
    auto plain = loadLayer(folder, R"({"store": {"rootNode": "./r"}})", true);
    EXPECT_EQ(plain->CvtToWgs84(CZKIMPosition(1, 2, 3)), CZKIMPosition(1, 2, 3));
}

// The second document has no spatial reference, so the conversion made by the first load has to go
// along with the old root node. Pointers to that node should not be kept across a load.
TEST(I3sLayer, ASecondLoadReplacesTheRootNode)
{
    I3sFolder folder;
    auto layer = loadLayer(folder, R"({"store": {"rootNode": "./a"}, "spatialReference": {"wkid": 3857}})", true);
    folder.write("3dSceneLayer.json", R"({"store": {"rootNode": "./b"}})");
    ASSERT_TRUE(layer->LoadLayer(true));
    EXPECT_EQ(layer->GetRootNode()->GetNodeFile(), L"/b/3dNodeIndexDocument.json");
    EXPECT_FALSE(layer->HasCoordTransf());
}

}  // namespace
