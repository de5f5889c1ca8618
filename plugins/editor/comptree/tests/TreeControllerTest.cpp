// The four tree controllers over the real component manager: the GIS tree's
// folders, numbers and deletions (with the regions and holes of deleted
// layers, also of layers the local cloud service serves), the held selection across a reload, the component events, the
// double clicks' commands, the BIM and sub-component trees and "EditorFilter".
#include <QItemSelectionModel>

#include <memory>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "plugins/editor/comptree/CBimTreeController.h"
#include "plugins/editor/comptree/CCompTreeController.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/CSubCompController.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/db/I3sLayerWriter.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestValues.h"
#include "tools/sample_data/TiledCity.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

// Selection models reach the controllers wrapped in a QVariant, as a QML view would pass them.
QVariant Qml(QObject* object) { return QVariant::fromValue(object); }

// Fixture that replaces the editor's callbacks with recorders, so a test can read from three lists
// what a controller asked the rest of the editor to do.
class TreeControllers : public CompTreeFixture {
protected:
    // The base fixture is set up first, and only then are the links replaced and the commands
    // recorded instead of carried out.
    void SetUp() override {
        CompTreeFixture::SetUp();
        RecordTreeCommands(true);
        SEditorLinks& links = EditorLinks();
        links.showProjCard = [this] { cards << "project"; };
        links.showGisResourceCard = [this](const QString& guid) { cards << "gis " + guid; };
        links.showBimModeCompCard = [this](const QString& guid) { cards << "bim " + guid; };
        links.clearComponentTreeSelection = [this] { cards << "clear component tree"; };
        // An entry reads "gis 1" or "tree 1": the flag gives the word, and the number is 1 if the
        // variant could be unwrapped to a selection model, else 0.
        links.treeSelectionChanged = [this](const QVariant&, const QVariant&, const QVariant& selModel, bool gis) {
            toSelector << QString("%1 %2").arg(gis ? "gis" : "tree").arg(SelectionModelOf(selModel) != nullptr);
        };
        // The callee owns the memento, so it is wrapped at once and freed on return. Only region
        // deletions are noted, as the kind followed by the GUIDs of the borders they hold; without
        // any border the entry ends after the blank, as in "flatten ".
        links.pushMemento = [this](QORA::IMemento* memento) {
            std::unique_ptr<QORA::IMemento> owned(memento);
            if (auto* regions = dynamic_cast<CDelQxsyCompMemento*>(memento))
                regionRecords << QString(regions->kind == 1 ? "flatten " : "cover ") +
                                     QStringList(regions->borders.keys()).join(',');
        };
    }
    void TearDown() override {
        RecordTreeCommands(false);
        CompTreeFixture::TearDown();
    }

    // A layer component drawn by the provider, as the project's layer operations make it.
    void LayerOf(ZKSmartDB::CZKDBMod* provider, ZKSmartDB::IZKDBComp* comp) {
        provider->AddComp(comp);
        dbMgr->AddMod(project, provider);
        comp->RebuildAss();
    }
    // Without a row it returns the top-level item itself. A missing folder or row gives null,
    // which callers that go on to index() must rule out.
    QStandardItem* Item(QStandardItemModel* model, int folder, int row = -1) {
        QStandardItem* top = model->item(folder);
        return row < 0 || !top ? top : top->child(row);
    }
    // The marker keeps a deleted component apart from one whose parameter is empty.
    QString Param(int n, const QString& key) { return Comp(n) ? Comp(n)->GetParam(key) : QString("(gone)"); }

    QStringList cards;
    QStringList toSelector;
    QStringList regionRecords;
};

TEST_F(TreeControllers, GisFoldersKeepTheirOrderAndRegionsTheirRunningNumbers) {
    // The last two arguments are the stored row and the running number. They disagree here on
    // purpose of the check: flat A has number 0 but row 1, and the tree must follow the row.
    GisComp(101, "flat A", "Type_FlattenComp", 1, "0");
    GisComp(102, "flat B", "Type_FlattenComp", 0, "1");
    GisComp(103, "water", "Type_WaterMeshComp", 0, "0");
    // Components are created first, then reloaded, and only then does a controller build its tree;
    // the GIS tests below keep to the same order.
    ReloadComps();
    CGisTreeController gis;
    gis.OnProjectReady();
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-压平", "1-flat B", "1-flat A", "0-水体", "1-water"}))
        << "only the kinds present, each folder in its rows' order";

    // Row 9 lies far beyond the two rows of the folder, and no running number is given.
    GisComp(104, "flat C", "Type_FlattenComp", 9);
    GisComp(105, "city", "Type_Qxsy", 0);
    GisComp(106, "ground", "Type_Tile", 0);
    GisComp(107, "scene layer", "Type_I3s", 0);
    GisComp(108, "mask", "Type_CoverComp", 0);
    GisComp(109, "hole", "Type_HoleComp", 0);
    ReloadComps();
    // Numbers 0 and 1 are taken, so the new region gets 2, which is also appended to its name:
    // "flat C" becomes "flat C2". The stored row 9 is replaced by the real one, 2.
    gis.addFlattenItems({Text(104)});
    EXPECT_EQ(Param(104, "Pa_GisCompIndex"), "2");
    EXPECT_EQ(Comp(104)->GetName(), "flat C2");
    EXPECT_EQ(Param(104, "UiOrder"), "2");
    // These calls come in an order unlike that of the folders, so the lines expected below show
    // that a new folder goes to its kind's fixed place and not to the end.
    gis.addHoleItems({Text(109)});
    gis.addQxsyItems({Text(105)});
    gis.addCoverItems({Text(108)});
    gis.addI3sItems({Text(107)});
    gis.addTileItems({Text(106)});
    EXPECT_EQ(Comp(105)->GetName(), "city") << "layers are not numbered";
    EXPECT_EQ(Param(105, "Pa_GisCompIndex"), "");
    EXPECT_EQ(Comp(108)->GetName(), "mask0") << "the first of its kind";
    // The digit in front is the depth in the tree: 0 for a type folder, 1 for a component in it.
    const QStringList lines{"0-地形",  "1-ground", "0-倾斜摄影", "1-city",  "0-I3S",  "1-scene layer",
                            "0-掩模",  "1-mask0",  "0-压平",     "1-flat B", "1-flat A", "1-flat C2",
                            "0-水体",  "1-water",  "0-地形洞",   "1-hole0"};
    EXPECT_EQ(TreeLines(*gis.model()), lines);
    // A kind without running numbers answers -1; for flatten regions 0, 1 and 2 are in use, so 3
    // comes next.
    EXPECT_EQ(gis.nextGisIndex("Type_Qxsy"), -1);
    EXPECT_EQ(gis.nextGisIndex("Type_FlattenComp"), 3);
    EXPECT_EQ(GetItemMapValue(Item(gis.model(), 0), ItemKey::kNodeType), NodeType::kFolder);
    // A type folder has the component type in place of a GUID, so code that reads GUIDs from rows
    // has to tell folders apart by their node type.
    EXPECT_EQ(GetItemMapValue(Item(gis.model(), 0), ItemKey::kGuid), "Type_Tile");

    // Everything is built again from the stored parameters, so a row or name changed only in the
    // tree would be lost here.
    gis.OnProjectReady();
    EXPECT_EQ(TreeLines(*gis.model()), lines) << "the stored rows and names give the same tree";
}

// Runs one deletion through all its answers: nothing selected, refused, accepted for a region, and
// accepted for the last item of a folder.
TEST_F(TreeControllers, GisDeletionAsksThenRenumbersAndDropsAnEmptyFolder) {
    for (int n = 0; n < 3; ++n) GisComp(110 + n, QString("flat %1").arg(n), "Type_FlattenComp", n, QString::number(n));
    GisComp(120, "water", "Type_WaterMeshComp", 0, "0");
    ReloadComps();
    CGisTreeController gis;
    gis.OnProjectReady();
    QItemSelectionModel selection(gis.model());
    gis.setSelModel(Qml(&selection));
    // False means there was nothing to ask about. As the next step shows, true does not mean that
    // anything was deleted, since a refused question returns it too.
    EXPECT_FALSE(gis.deleteSelections()) << "nothing selected";
    EXPECT_TRUE(questions.isEmpty());

    selection.select(Item(gis.model(), 0, 0)->index(), QItemSelectionModel::Select);
    EXPECT_TRUE(gis.deleteSelections());
    EXPECT_EQ(questions, QStringList{"删除构件: 确定删除选中构件？"});
    EXPECT_EQ(cards, QStringList{"project"}) << "the project card also after 否";
    ASSERT_NE(Comp(110), nullptr);

    answer = true;
    // The refused deletion left the tree as it was, so the first row is still flat 0, component
    // 110.
    selection.select(Item(gis.model(), 0, 0)->index(), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(gis.deleteSelections());
    EXPECT_EQ(Comp(110), nullptr);
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-压平", "1-flat 1", "1-flat 2", "0-水体", "1-water"}));
    // The remaining rows close up, 1 to 0 and 2 to 1, while the names keep the numbers they had.
    EXPECT_EQ(Param(111, "UiOrder"), "0");
    EXPECT_EQ(Param(112, "UiOrder"), "1");
    EXPECT_EQ(regionRecords, QStringList{"flatten "}) << "one flatten record; no provider held a border";

    // The flatten folder still has two rows, so water remains the second folder.
    selection.select(Item(gis.model(), 1, 0)->index(), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(gis.deleteSelections());
    EXPECT_EQ(Comp(120), nullptr);
    // The list holds 120 alone, so flat 0, deleted just before, did not pass through this record;
    // its deletion was pushed as a region memento.
    EXPECT_EQ(deleted, QStringList{Text(120)}) << "water goes through the delete record";
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-压平", "1-flat 1", "1-flat 2"})) << "the empty folder went";
}

// Who holds what: the first tileset has mask 133 and flatten region 134, the second has flatten
// region 135, and the terrain has hole 136. The outline is the same for all, since only the
// provider that holds a GUID decides whether its component survives.
TEST_F(TreeControllers, DeletingALayerDeletesTheRegionsAndHolesThatNoProviderHoldsAnyMore) {
    auto* owner = static_cast<ZKSmartDB::ProjInternal*>(project);
    const auto id = [](int n) { return ZKSmartDB::testing::TestGuid(n); };
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    border.height = 2;
    auto* first = new ZKSmartDB::CZKDBMod3DTileProvider(owner);
    auto* second = new ZKSmartDB::CZKDBMod3DTileProvider(owner);
    auto* terrain = new ZKSmartDB::CZKDBModTileProvider(owner);
    LayerOf(first, GisComp(130, "old town", "Type_Qxsy", 0));
    LayerOf(second, GisComp(131, "new town", "Type_Qxsy", 1));
    LayerOf(terrain, GisComp(132, "ground", "Type_Tile", 0));
    GisComp(133, "mask", "Type_CoverComp", 0, "0");
    GisComp(134, "flat", "Type_FlattenComp", 0, "0");
    GisComp(135, "flat", "Type_FlattenComp", 1, "1");
    GisComp(136, "hole", "Type_HoleComp", 0, "0");
    // The two lists run in parallel: each GUID gets the border at the same position.
    first->SetBorderInfoAry({id(133), id(134)}, {border, border});
    second->SetBorderInfoAry({id(135)}, {border});
    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = border.border;
    hole.height = 2;
    ASSERT_TRUE(terrain->AddHole(id(136), hole, false));
    ReloadComps();
    CGisTreeController gis;
    gis.OnProjectReady();
    QItemSelectionModel selection(gis.model());
    gis.setSelModel(Qml(&selection));
    answer = true;

    // The terrain folder comes first, so folder 1 holds the tilesets, and its row 0 is "old town",
    // component 130.
    selection.select(Item(gis.model(), 1, 0)->index(), QItemSelectionModel::Select);
    ASSERT_TRUE(gis.deleteSelections());
    EXPECT_EQ(Comp(130), nullptr);
    EXPECT_EQ(Comp(133), nullptr) << "its mask was on the deleted tileset only";
    EXPECT_EQ(Comp(134), nullptr);
    ASSERT_NE(Comp(135), nullptr) << "the other tileset still flattens for it";
    // Region 134 in row 0 went with its tileset, so 135 moves up from row 1 to 0.
    EXPECT_EQ(Param(135, "UiOrder"), "0");
    EXPECT_EQ(TreeLines(*gis.model()),
              (QStringList{"0-地形", "1-ground", "0-倾斜摄影", "1-new town", "0-压平", "1-flat", "0-地形洞", "1-hole"}));

    // Terrain is still the first folder, so this selects "ground". Hole 136 was held by nothing
    // else, and its folder disappears along with it.
    selection.select(Item(gis.model(), 0, 0)->index(), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(gis.deleteSelections());
    EXPECT_EQ(Comp(132), nullptr);
    EXPECT_EQ(Comp(136), nullptr) << "its hole was on the deleted terrain";
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-倾斜摄影", "1-new town", "0-压平", "1-flat"}));
    EXPECT_TRUE(regionRecords.isEmpty()) << "layers push no region record";
}

// The local cloud service for the served layers, with one map layer; started at the first use.
LocalCloud::testing::ServerProcess& LayerService() {
    // A function-local static: one server is started at the first call and runs until the process
    // ends. The identifier "city" in this configuration is the name the map layer's URL asks for.
    static LocalCloud::testing::ServerProcess server(R"({"wmts": [{"identifier": "city", "dir": "city",
        "set": "EPSG:4326", "format": "image/png", "maxLevel": 18, "bbox": [-1.0, -1.0, 1.0, 1.0]}]})");
    return server;
}

// Unlike the test before, the providers here are made by the project itself as it adds layers from
// URLs, so deletion is checked on layers set up the way the project sets them up.
TEST_F(TreeControllers, ServedLayersLeaveWithTheRegionsAndHolesOnlyTheyHeld) {
    LocalCloud::testing::ServerProcess& service = LayerService();
    ASSERT_TRUE(service.Started()) << service.Error();
    // What is written into this folder is served under /gis/files, the path used in the layer URLs
    // below.
    const std::filesystem::path served = std::filesystem::path(service.DataFolder()) / "gis" / "files";
    std::string error;
    for (const char* folder : {"gis-city", "gis-i3s"}) std::filesystem::create_directories(served / folder);
    ZKSmartDB::testing::STiledCity city;
    city.columns = 10;
    city.rows = 10;
    ASSERT_TRUE(city.Write(served / "gis-city", error)) << error;
    ASSERT_TRUE(ZKSmartDB::testing::SI3sLayerWriter::Grid(2, 2000.0, 1, 1500.0).Write(served / "gis-i3s", error))
        << error;
    // The manager must know the service before the first layer is added from it.
    ZKSmartDB::testing::ConnectManager(*static_cast<ZKSmartDB::CZKDBProjMgr*>(dbMgr), service.Url());
    const auto url = [&](const std::string& path) {
        return QString::fromStdString(service.Url() + path).toStdWString();
    };
    ZKSmartDB::IZKDBComp* tileset = project->Add3DTiles(url("/gis/files/gis-city"), false);
    ASSERT_NE(tileset, nullptr) << dbMgr->GetLastError();
    ZKSmartDB::IZKDBComp* layer = project->AddI3sLayer(url("/gis/files/gis-i3s"), false, true);
    ASSERT_NE(layer, nullptr) << dbMgr->GetLastError();
    ZKSmartDB::IZKDBComp* ground = project->AddTileLayer(
        L"", url("/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326&format=image/png"),
        false);
    ASSERT_NE(ground, nullptr) << dbMgr->GetLastError();
    GisComp(170, "flat", "Type_FlattenComp", 0, "0");
    GisComp(171, "hole", "Type_HoleComp", 0, "0");
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    dbMgr->GetModAry(project, mods, L"3D_TILES");
    // The I3S layer has been added as well, but does not appear under this name. Exactly one
    // provider is therefore the tileset's, which the unchecked cast below relies on.
    ASSERT_EQ(mods.size(), 1u);
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    border.height = 2;
    static_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(mods.front())
        ->SetBorderInfoAry({ZKSmartDB::testing::TestGuid(170)}, {border});
    // The vector is reused, so the tileset's provider must not remain in front of the terrain's.
    mods.clear();
    dbMgr->GetModAry(project, mods, L"TILE_PROVIDER");
    ASSERT_EQ(mods.size(), 1u);
    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = border.border;
    hole.height = 2;
    auto* terrain = static_cast<ZKSmartDB::CZKDBModTileProvider*>(mods.front());
    ASSERT_TRUE(terrain->AddHole(ZKSmartDB::testing::TestGuid(171), hole, false));
    ReloadComps();
    CGisTreeController gis;
    gis.OnProjectReady();
    // Terrain, tileset, I3S, flatten region and hole: one folder for each kind.
    ASSERT_EQ(gis.model()->rowCount(), 5);
    QItemSelectionModel selection(gis.model());
    gis.setSelModel(Qml(&selection));
    answer = true;
    // Folders are looked up by type because their positions shift as others disappear. The result
    // is not checked, so the type must still have a row in the tree.
    const auto remove = [&](const QString& type) {
        selection.select(gis.findTypeFolder(type)->child(0)->index(), QItemSelectionModel::ClearAndSelect);
        return gis.deleteSelections();
    };
    ASSERT_TRUE(remove("Type_Qxsy"));
    EXPECT_EQ(Comp(170), nullptr) << "the flatten region was on the deleted tileset only";
    ASSERT_TRUE(remove("Type_Tile"));
    EXPECT_EQ(Comp(171), nullptr) << "the hole was on the deleted terrain only";
    ASSERT_TRUE(remove("Type_I3s"));
    // Three deletions empty all five folders, as the region and the hole left together with their
    // layers.
    EXPECT_EQ(gis.model()->rowCount(), 0);
    mods.clear();
    dbMgr->GetModAry(project, mods, L"3D_TILES");
    EXPECT_TRUE(mods.empty()) << "the providers went with their layers";
}

// Withdrawn and recovered components change the tree's rows only; the components exist throughout,
// so their parameters can still be read and set in between.
TEST_F(TreeControllers, GisEventsSelectionAndDoubleClick) {
    for (int n = 0; n < 3; ++n) GisComp(140 + n, QString("flat %1").arg(n), "Type_FlattenComp", n, QString::number(n));
    GisComp(145, "city", "Type_Qxsy", 0);
    GisComp(146, "water", "Type_WaterMeshComp", 0, "0");
    ReloadComps();
    CGisTreeController gis;
    gis.OnProjectReady();

    // Only the folder of the first item found changes; it goes when all its items went.
    gis.OnCompsWithdrawn(ProjGuid(), {Text(140), Text(141), Text(146)});
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-倾斜摄影", "1-city", "0-压平", "1-flat 2", "0-水体", "1-water"}))
        << "as many GUIDs as the folder has items, not all of them its own";
    // Flat 2 is the last row of its folder, so the folder goes with it. The water row, whose GUID
    // was in the first call, is still there.
    gis.OnCompsWithdrawn(ProjGuid(), {Text(142)});
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-倾斜摄影", "1-city", "0-水体", "1-water"}));
    // Gives the component a stored row that no folder here reaches.
    Comp(142)->SetParam("UiOrder", "7", false);
    // The order given is 142, 140, 141. With stored rows 7, 0 and 1, flat 2 is appended to the new
    // folder, flat 0 goes in before it and flat 1 between them.
    gis.OnCompsRecovered(ProjGuid(), {Text(142), Text(140), Text(141)});
    EXPECT_EQ(TreeLines(*gis.model()), (QStringList{"0-倾斜摄影", "1-city", "0-压平", "1-flat 0", "1-flat 1",
                                                    "1-flat 2", "0-水体", "1-water"}));
    EXPECT_EQ(Param(142, "UiOrder"), "2") << "a row beyond the folder appends; renumbered";
    gis.OnCompsRecovered(ProjGuid(), {Text(146)});
    // The water row was not withdrawn earlier, so restoring it would show up as a second row.
    EXPECT_EQ(gis.model()->item(2)->rowCount(), 1) << "water is not restored here";

    // No controller method is called here: the rename reaches the tree through the component's own
    // event.
    Comp(140)->SetName("renamed", true);
    EXPECT_EQ(GetItemMapValue(Item(gis.model(), 1, 0), ItemKey::kName), "renamed");

    QItemSelectionModel selection(gis.model());
    // Stands in for the view: it changes the selection and then reports it. The selected and
    // deselected arguments are left empty, so the controller has to judge by the selection model
    // alone.
    const auto select = [&](QStandardItem* item, QItemSelectionModel::SelectionFlags flags) {
        selection.select(item->index(), flags);
        gis.gisSelectChanged({}, {}, Qml(&selection));
    };
    // Three steps: a region alone, the city layer alone, then a region added to the layer. The
    // first gives the selector entry, the second the two card entries, and the third nothing.
    select(Item(gis.model(), 1, 0), QItemSelectionModel::ClearAndSelect);
    select(Item(gis.model(), 0, 0), QItemSelectionModel::ClearAndSelect);
    select(Item(gis.model(), 1, 1), QItemSelectionModel::Select);
    EXPECT_EQ(toSelector, QStringList{"gis 1"}) << "a region goes to the selector";
    EXPECT_EQ(cards, (QStringList{"gis " + Text(145), "clear component tree"})) << "two selected do nothing";

    // Folder 0 is the city layer's. The three clicks hit a component, a type folder and an invalid
    // index, and only the first may yield a command.
    gis.doubleClicked(Qml(&selection), QVariant::fromValue(Item(gis.model(), 0, 0)->index()));
    gis.doubleClicked(Qml(&selection), QVariant::fromValue(Item(gis.model(), 0)->index()));
    gis.doubleClicked(Qml(&selection), QVariant());
    EXPECT_EQ(TreeCommands(), QStringList{"FLYTOCOMP " + Text(145)}) << "no flight to a type folder or nowhere";

    gis.setSelModel(Qml(&selection));
    gis.clearSelection();
    EXPECT_FALSE(selection.hasSelection());
    // A value that is no selection model is taken as none: it replaces the valid one set before,
    // and editorComps loses its GIS selection model too.
    gis.setSelModel(QVariant(42));
    EXPECT_FALSE(gis.deleteSelections()) << "no selection model";
    EXPECT_EQ(editorComps->gisSelModel(), nullptr);
}

// The selection model outlives the rebuild, but the items and indexes behind it do not, so only a
// GUID can carry the selection over to the new rows.
TEST_F(TreeControllers, ComponentTreeHoldsTheSelectionAcrossAReloadAndFollowsTheComponents) {
    CCompTreeController tree;
    tree.OnProjectReady();
    ASSERT_EQ(tree.model()->rowCount(), kFolders);
    EXPECT_EQ(editorComps->compModel(), tree.model());
    QItemSelectionModel selection(tree.model());
    tree.setSelModel(Qml(&selection));
    EXPECT_EQ(editorComps->compSelModel(), &selection);
    selection.select(Item(tree.model(), 3, 4)->index(), QItemSelectionModel::Select);

    // The QML reload bracket: the held GUIDs come back after the model was refilled.
    tree.addSelectedIndex();
    tree.setSelState(true);
    // Dragging onto folder 0 while the selection is held must not change it: after the rebuild the
    // member is the only row selected.
    tree.dragSelections(Item(tree.model(), 0)->index());
    tree.OnProjectReady();
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(GetItemMapValue(tree.model()->itemFromIndex(selection.selectedIndexes().first()), ItemKey::kGuid),
              Text(MemberNo(3, 4)));
    // Emptied by hand, so that a selection restored a second time by the next call would be
    // visible.
    selection.clear();
    tree.setSelState(false);
    EXPECT_FALSE(selection.hasSelection()) << "released by the rebuild already";
    tree.addSelectedIndex();
    tree.setSelState(true);
    tree.setSelState(false);
    EXPECT_FALSE(selection.hasSelection()) << "an empty selection held selects nothing";

    // One component of each sort: a GIS kind, a plain one and a BIM-mode one.
    AddComp(150, "tile", "Type_HoleComp");
    AddComp(151, "box");
    AddComp(152, "bim", "Type_BimMode");
    // The list holds a plain component as well, but the hole beside it keeps the whole call from
    // adding a row.
    tree.OnCompAdded(ProjGuid(), {Text(150), Text(151)});
    tree.OnCompAdded(ProjGuid(), {Text(152)});
    tree.OnCompAdded(BimGuid(), {Text(151)});
    EXPECT_EQ(tree.model()->rowCount(), kFolders) << "a tile kind in the list, BIM mode, another project";
    // Two GUIDs, one new row: the BIM-mode component gets none here either.
    tree.OnCompAdded(ProjGuid(), {Text(151), Text(152)});
    EXPECT_EQ(tree.model()->rowCount(), kFolders + 1);

    Comp(FolderNo(2))->SetName("renamed", true);
    tree.OnNameChanged("renamed", {Text(FolderNo(2))});
    EXPECT_EQ(GetItemMapValue(Item(tree.model(), 2), ItemKey::kName), "renamed");

    tree.compSelectionChanged({}, {}, Qml(&selection));
    EXPECT_EQ(toSelector, QStringList{"tree 1"});

    // Double clicks: a plain folder stays, a member flies, a BIM-mode component shows its card first.
    const auto click = [&](QStandardItem* item) {
        tree.doubleClicked(Qml(&selection), QVariant::fromValue(item->index()));
    };
    click(Item(tree.model(), 2));
    click(Item(tree.model(), 2, 0));
    // The tree has no row for 152, so one is added by hand. Its record has only a GUID, so the BIM
    // mode must be found through the component.
    QStandardItem* bimItem = NewRecordItem({{ItemKey::kGuid, Text(152)}});
    tree.model()->appendRow(bimItem);
    click(bimItem);
    // The folder click leaves no command, and only the BIM-mode component leaves a card.
    EXPECT_EQ(TreeCommands(), (QStringList{"FLYTOCOMP " + Text(MemberNo(2, 0)), "FLYTOCOMP " + Text(152)}));
    EXPECT_EQ(cards, QStringList{"bim " + Text(152)});

    // Closing the project withdraws the selection model from editorComps, so nothing goes on using
    // it through there.
    tree.OnProjectClosed();
    EXPECT_EQ(editorComps->compSelModel(), nullptr);
}

TEST_F(TreeControllers, BimTreeRebuildsOnlyAfterADownloadAndFollowsItsOwnProject) {
    CBimTreeController bim;
    // A marker row: it survives as long as the controller leaves the model alone, and a rebuild
    // removes it.
    bim.model()->appendRow(NewRecordItem({{ItemKey::kName, "kept"}}));
    bim.OnProjectReady();
    EXPECT_EQ(TreeLines(*bim.model()), QStringList{"0-kept"}) << "opened without a download";
    // The model is registered with editorComps even when the tree is not rebuilt.
    EXPECT_EQ(editorComps->compModel(), bim.model());
    // The flag matters while OnProjectReady runs, so it is raised around that one call only.
    projects->bimMode = true;
    bim.OnProjectReady();
    projects->bimMode = false;
    EXPECT_FALSE(TreeLines(*bim.model()).contains("0-kept"));

    // Two project rows that differ in their node type, made by hand so that the clicks below have
    // one of each.
    QStandardItem* vxm = NewRecordItem({{ItemKey::kGuid, "vxm-1"}, {ItemKey::kNodeType, NodeType::kVxmProj}});
    QStandardItem* other = NewRecordItem({{ItemKey::kGuid, BimGuid()}, {ItemKey::kNodeType, NodeType::kBimProj}});
    bim.model()->appendRow(vxm);
    bim.model()->appendRow(other);
    const int rows = bim.model()->rowCount();
    // The first GUID names the project the event belongs to. It is not the open one, so the row
    // stays although its GUID matches the model named.
    bim.OnModelRemoved(BimGuid(), BimGuid());
    bim.OnModelReplaced(BimGuid(), BimGuid(), "other");
    EXPECT_EQ(bim.model()->rowCount(), rows) << "events of another project";

    QItemSelectionModel selection(bim.model());
    bim.doubleClicked(Qml(&selection), QVariant::fromValue(vxm->index()));
    bim.doubleClicked(Qml(&selection), QVariant::fromValue(other->index()));
    // Only the VXM project row moves the view; the BIM project row gives no command.
    EXPECT_EQ(TreeCommands(), QStringList{"MOVETOVXMSCREENVIEWPORT vxm-1"});
}

TEST_F(TreeControllers, SubComponentTreeShowsTheBoundBimProjectsFirstAndFiltersTheSelection) {
    IComp* bound = AddComp(160, "bound", "Type_BimMode");
    ASSERT_NE(bound, nullptr);
    // This binding is what brings the BIM project into the tree, and later into the list saved
    // with the holder.
    bound->SetParam(CompParam::kBindBimProj, BimGuid(), false);
    QString filterName;
    std::function<bool(IComp*)> filter;
    // Keeps the filter the controller registers, so the test can call it directly.
    EditorLinks().addSelectFilter = [&](const QString& name, std::function<bool(IComp*)> given) {
        filterName = name;
        filter = std::move(given);
    };
    EditorLinks().removeSelectFilter = [&](const QString& name) { filterName = "removed " + name; };
    // Read through the link at each call, so changing the variable switches the mode under a
    // filter that is already registered.
    int mode = 0;
    EditorLinks().projectMode = [&] { return mode; };

    CSubCompController sub;
    sub.OnProjectReady();
    EXPECT_EQ(GetItemMapValue(Item(sub.model(), 0), ItemKey::kGuid), BimGuid()) << "the bound BIM project first";
    // One row for the bound BIM project and one for each folder; component 160, which binds it,
    // has no row of its own.
    EXPECT_EQ(sub.model()->rowCount(), 1 + kFolders);
    ASSERT_EQ(filterName, "EditorFilter");

    // Half-transparent: true in any mode; otherwise only mode 0 and a model project's component.
    IComp* plain = Comp(MemberNo(0, 0));
    // Mode 0 alone is not enough: the component is opaque and does not belong to a model project.
    EXPECT_FALSE(filter(plain));
    plain->SetColor(QColor(255, 255, 255, 45));
    // In mode 1 the other way to pass is closed, so the true below can only come from the colour's
    // alpha of 45, and clearing the colour makes it false again.
    mode = 1;
    EXPECT_TRUE(filter(plain));
    plain->ClearColor();
    EXPECT_FALSE(filter(plain));

    QItemSelectionModel selection(sub.model());
    const auto click = [&](QStandardItem* item) {
        sub.doubleClicked(Qml(&selection), QVariant::fromValue(item->index()));
    };
    // The BIM project in row 0 gives no command. Because of it the folders start at row 1, so
    // Item(1, 0) is the first member of folder 0. A VXM project gets another command here than in
    // the BIM tree.
    click(Item(sub.model(), 0));
    QStandardItem* vxm = NewRecordItem({{ItemKey::kGuid, "vxm-2"}, {ItemKey::kNodeType, NodeType::kVxmProj}});
    sub.model()->appendRow(vxm);
    click(vxm);
    click(Item(sub.model(), 1, 0));
    EXPECT_EQ(TreeCommands(), (QStringList{"FLYTOVXMPROJCENTER vxm-2", "FLYTOCOMP " + Text(MemberNo(0, 0))}));

    // The component holding the sub-project takes its bound BIM projects at a save.
    IComp* holder = Comp(FolderNo(5));
    // Without the parameter in the project's record there is no holder to write to, so the call
    // changes nothing.
    sub.updateSubProjectBimProjects();
    QStringList ids;
    holder->GetBimProjectIds(ids);
    EXPECT_TRUE(ids.isEmpty()) << "no Pa_SubProjCompID";
    // The record names folder 5's component as the holder, so the next call stores there the BIM
    // project that component 160 is bound to.
    projects->records.value(ProjGuid())->SetValue(L"Pa_SubProjCompID", Text(FolderNo(5)));
    sub.updateSubProjectBimProjects();
    holder->GetBimProjectIds(ids);
    EXPECT_EQ(ids, QStringList{BimGuid()});

    // The filter is removed under the name it was registered with.
    sub.OnProjectClosed();
    EXPECT_EQ(filterName, "removed EditorFilter");
}

}  // namespace
}  // namespace CompTreeTest
