// The item record: reading and writing keys, and filling it from components and projects.
#include <QStandardItem>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

// A null item reads as empty text, and writing to one does nothing, so callers needn't check for
// it first.
TEST(ItemRecord, ReadsEmptyTextWithoutAddingKeys) {
    EXPECT_EQ(GetItemMapValue(nullptr, ItemKey::kName), "");
    QStandardItem bare;
    EXPECT_EQ(GetItemMapValue(&bare, ItemKey::kName), "");
    SetItemMapValue(&bare, ItemKey::kGuid, "g1");
    EXPECT_EQ(GetItemMapValue(&bare, ItemKey::kName), "");
    // The failed lookup of the name must leave the record alone. A non-const QVariantMap inserts a
    // missing key when read with square brackets, which would show up here as a second key.
    EXPECT_EQ(bare.data(kItemRecordRole).toMap().keys(), QStringList{ItemKey::kGuid});
    SetItemMapValue(&bare, ItemKey::kGuid, "g2");
    EXPECT_EQ(GetItemMapValue(&bare, ItemKey::kGuid), "g2");
    QStandardItem listValued;
    // A QVariant holding a QSize converts to empty text, so a value that isn't text does no harm
    // to the reader.
    listValued.setData(QVariantMap{{"text1", QVariant::fromValue(QSize(1, 2))}}, kItemRecordRole);
    EXPECT_EQ(GetItemMapValue(&listValued, ItemKey::kName), "");
    SetItemMapValue(nullptr, ItemKey::kName, "ignored");
}

using CompRecord = CompTreeFixture;

TEST_F(CompRecord, KindsAndIconsFollowTheComponent) {
    IComp* bimMode = AddComp(11, "BIM 构件", "Type_BimMode");
    // The bound BIM project is what fills the BIM GUID checked further down.
    bimMode->SetParam(CompParam::kBindBimProj, BimGuid(), false);
    const struct {
        int n;
        const char* kind;
        QString icon;
    } cases[] = {
        {FolderNo(0), "Type_Folder", ItemIcon::kFolder},
        {MemberNo(0, 0), "item", ItemIcon::kComp},
        {11, "Type_BimMode", ItemIcon::kBim},
    };
    // A component without an inner type gets the kind "item", while folders and BIM-mode
    // components keep their inner type as the kind. Each case starts with an empty map, so no key
    // can be left over from the one before.
    for (const auto& c : cases) {
        QVariantMap map;
        FillCompItemMap(Comp(c.n), map);
        EXPECT_EQ(map[ItemKey::kGuid].toString(), Text(c.n));
        EXPECT_EQ(map[ItemKey::kNodeType].toString(), c.kind);
        EXPECT_EQ(map[ItemKey::kImage].toString(), c.icon) << c.kind;
    }
    // Without the SDK manager a BIM-mode component keeps its own name.
    QVariantMap map;
    FillCompItemMap(bimMode, map);
    EXPECT_EQ(map[ItemKey::kName].toString(), "BIM 构件");
    EXPECT_EQ(map[ItemKey::kBimGuid].toString(), BimGuid());
    QVariantMap untouched{{"x", 1}};
    // A null component leaves the map exactly as it was, including keys that were already there.
    FillCompItemMap(nullptr, untouched);
    EXPECT_EQ(untouched, (QVariantMap{{"x", 1}}));

    Comp(MemberNo(0, 1))->SetParam(CompParam::kGisIndex, "7", false);
    QVariantMap gis, plainGis;
    FillGisCompItemMap(Comp(MemberNo(0, 1)), gis);
    FillGisCompItemMap(Comp(MemberNo(0, 2)), plainGis);
    EXPECT_EQ(gis[ItemKey::kGisIndex].toString(), "7");
    // The key is missing, not empty, when the component has no running number. The test uses
    // contains() because reading with square brackets would add the key.
    EXPECT_FALSE(plainGis.contains(ItemKey::kGisIndex));
}

TEST_F(CompRecord, ProjectRecordsByProjectType) {
    QVariantMap bimMap, otherMap, vxm, named;
    // Both calls pass the same component GUID, but only the project of type BIM keeps it and gets
    // the kind "bimProj". The CIM project becomes a plain "item" with an empty value, though it
    // still has the BIM icon.
    FillProjItemMap(bim, "comp-1", "", bimMap);
    FillProjItemMap(project, "comp-1", "", otherMap);
    EXPECT_EQ(bimMap[ItemKey::kNodeType].toString(), "bimProj");
    EXPECT_EQ(bimMap[ItemKey::kBimModeComp].toString(), "comp-1");
    EXPECT_EQ(bimMap[ItemKey::kName].toString(), "教学楼");
    EXPECT_EQ(otherMap[ItemKey::kNodeType].toString(), "item");
    EXPECT_EQ(otherMap[ItemKey::kBimModeComp].toString(), "");
    EXPECT_EQ(otherMap[ItemKey::kImage].toString(), ItemIcon::kBim);
    // The same BIM project is an "item" with a different icon in the model tree's record, so the
    // two fill functions can't be swapped.
    FillVxmProjItemMap(bim, "", vxm);
    // A name passed in replaces the project's own, and an empty one means no replacement.
    FillVxmProjItemMap(bim, "别名", named);
    EXPECT_EQ(vxm[ItemKey::kNodeType].toString(), "item");
    EXPECT_EQ(vxm[ItemKey::kImage].toString(), ItemIcon::kVxm);
    EXPECT_EQ(named[ItemKey::kName].toString(), "别名");
    // Numbers 1 and 2 belong to the projects made in SetUp(), so the new ones use 3 to 5.
    int n = 3;
    for (const wchar_t* type : {L"MODEL", L"3DTILES", L"DWG"}) {
        ZKSmartDB::IZKDBProj* model = dbMgr->CreateProj(ZKSmartDB::testing::TestGuid(n++), L"m", type,
                                                        ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 0),
                                                        temp.wide());
        ASSERT_NE(model, nullptr);
        QVariantMap modelMap;
        // For these three project types the record's kind is "vxmProj", in contrast to the "item"
        // that the BIM project got above.
        FillVxmProjItemMap(model, "", modelMap);
        EXPECT_EQ(modelMap[ItemKey::kNodeType].toString(), "vxmProj");
    }
}

}  // namespace
}  // namespace CompTreeTest
