// Flatten borders and terrain holes read from the current project's streaming providers.
#include <QCoreApplication>
#include <QFile>

#include <vector>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "plugins/editor/comptree/TileProviderRecords.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {
namespace {

using ZKSmartPyramid::SZKTLBorderInfo;

// A 10 by 10 square that differs between calls in its height only, so the height tells which
// provider a border came from.
SZKTLBorderInfo Footprint(double height) {
    SZKTLBorderInfo border;
    border.border = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    border.bottom = 1;
    border.height = height;
    return border;
}

using TileProviders = CompTreeFixture;

TEST_F(TileProviders, BordersAndHolesOfTheGuidsAskedFor) {
    auto* owner = static_cast<ZKSmartDB::ProjInternal*>(project);
    auto* tiles = new ZKSmartDB::CZKDBModTileProvider(owner);
    dbMgr->AddMod(project, tiles);
    auto* first = new ZKSmartDB::CZKDBMod3DTileProvider(owner);
    dbMgr->AddMod(project, first);
    auto* second = new ZKSmartDB::CZKDBMod3DTileProvider(owner);
    dbMgr->AddMod(project, second);
    // Providers are keyed by GUID values while the collecting functions take text; id(n) and
    // Text(n) must therefore name the same GUID.
    const auto id = [](int n) { return ZKSmartDB::testing::TestGuid(n); };
    first->SetBorderInfoAry({id(90), id(91)}, {Footprint(3), Footprint(4)});
    second->SetBorderInfoAry({id(90)}, {Footprint(5)});

    // The provider later in the project's order gives the border of a GUID both hold.
    std::vector<ZKSmartDB::CZKDBMod*> order;
    // The terrain tile provider is not listed under this name, so only the two 3D tile providers
    // count.
    dbMgr->GetModAry(project, order, L"3D_TILES");
    ASSERT_EQ(order.size(), 2u);
    QMap<QString, SZKTLBorderInfo> borders;
    // GUID 91 is held by the first provider too, but was not asked for and must stay out of the
    // result.
    Terrix::CollectFlattenBorders({Text(90)}, borders);
    ASSERT_EQ(borders.keys(), QStringList{Text(90)});
    // The test does not assume which provider is listed last: it takes 5 if that is the second
    // one, else 3.
    EXPECT_EQ(borders[Text(90)].height, order.back() == second ? 5 : 3);

    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = Footprint(2).border;
    hole.height = 2;
    // The third argument comes back below as haveWall. One hole sits in the terrain provider and
    // one in a 3D tile provider, so both kinds have to be searched.
    ASSERT_TRUE(tiles->AddHole(id(92), hole, true));
    ASSERT_TRUE(first->AddHole(id(93), hole, false));
    const QString image = QString::fromStdString((temp.path() / "brick.png").string());
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Any bytes will do, since only the path and the extension are checked.
    file.write("not really an image");
    file.close();
    tiles->SetHoleWallImage(id(92), image.toStdWString());
    QMap<QString, QORA::UNIGINE::STerrainHoleItem> holes;
    // No provider holds a hole for 94, so it gets no entry instead of an empty one.
    Terrix::CollectTerrainHoles({Text(92), Text(93), Text(94)}, holes);
    ASSERT_EQ(holes.size(), 2);
    const QString data = QCoreApplication::applicationDirPath() + "/data";
    EXPECT_TRUE(holes[Text(92)].haveWall);
    // The image was written to the temporary folder, yet the path returned lies under the
    // application's data folder.
    EXPECT_TRUE(holes[Text(92)].wallImage.startsWith(data + "/")) << holes[Text(92)].wallImage.toStdString();
    EXPECT_TRUE(holes[Text(92)].wallImage.endsWith(".png"));
    EXPECT_FALSE(holes[Text(93)].haveWall);
    EXPECT_EQ(holes[Text(93)].wallImage, "");
    EXPECT_EQ(holes[Text(93)].holeInfo.height, 2);
}

}  // namespace
}  // namespace CompTreeTest
