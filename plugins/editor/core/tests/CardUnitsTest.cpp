// The card data objects' notifications, the card texts, the floor tree's
// merge of floors and the datum-point adjustment, without the scene.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItem>

#include <cmath>

#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CardData.h"
#include "plugins/editor/core/CardTexts.h"

namespace {

using namespace Terrix;

// Two rounds with equal values tell the two kinds of setter apart. setPosX compares with the
// stored value first, so 2.5 is announced once; setRotationX and setBindPos announce both calls,
// and a display bound to them is told even when nothing changed.
TEST(CardData, ChangeOnlySettersStayQuietOnTheSameValueAndAlwaysSettersAnnounceEveryCall) {
    CCompCardData comp;
    QSignalSpy posX(&comp, &CCompCardData::posXChanged), rotationX(&comp, &CCompCardData::rotationXChanged),
        bind(&comp, &CCompCardData::bindPosChanged);
    for (int i = 0; i < 2; ++i) {
        comp.setPosX(2.5);
        comp.setRotationX(10);
        comp.setBindPos(false);
    }
    EXPECT_EQ(posX.count(), 1);
    EXPECT_EQ(rotationX.count(), 2);
    EXPECT_EQ(bind.count(), 2);
    // NaN is unequal even to itself, so the comparison in setPosX cannot hold the second call
    // back: both calls signal and the count goes from 1 to 3.
    comp.setPosX(std::nan(""));
    comp.setPosX(std::nan(""));
    EXPECT_EQ(posX.count(), 3) << "a value that is not a number always differs";

    CBimProjRefCompData ref;
    QSignalSpy decal(&ref, &CBimProjRefCompData::isDecalModelChanged), dwg(&ref, &CBimProjRefCompData::hasDWGProjChanged);
    ref.setIsDecalModel(false);
    ref.setHasDWGProj(false);
    EXPECT_EQ(decal.count() + dwg.count(), 2);

    CGisCardData gis;
    QSignalSpy size(&gis, &CGisCardData::spaceSizeChanged);
    gis.setSpaceSize("1 × 2");
    gis.setSpaceSize("1 × 2");
    EXPECT_EQ(size.count(), 1);
}

TEST(CardData, ProjectClearKeepsTypeRegionAndBindingAndTemplateValuesChangeQuietly) {
    CProjectCardData project;
    project.setGuid("g");
    project.setName("n");
    project.setType("t");
    project.setRegionName("r");
    project.setLongitude("1");
    project.setBindPos(true);
    project.clear();
    // The joined text is empty only if all three parts are, so one check covers the three cleared
    // fields.
    EXPECT_EQ(project.guid() + project.name() + project.longitude(), "");
    EXPECT_EQ(project.type(), "t");
    EXPECT_EQ(project.regionName(), "r");
    EXPECT_TRUE(project.bBindPos());

    CCompTempData temp;
    temp.setCacheParam(QJsonArray{QJsonObject{{"sysName", "h"}, {"name", "高"}, {"value", "1"}}});
    QSignalSpy changed(&temp, &CCompTempData::cacheParamChanged);
    // The array has one entry, so -1 and 1 lie just outside its two ends. Both writes must be
    // ignored and leave the value "1".
    for (int index : {-1, 1}) temp.setJsonData(index, "9");
    EXPECT_EQ(temp.cacheParam().at(0).toObject().value("value"), "1");
    temp.setJsonData(0, "2");
    // The whole object is compared, because replacing the value must leave its neighbours sysName
    // and name in place.
    EXPECT_EQ(temp.cacheParam().at(0).toObject(), (QJsonObject{{"sysName", "h"}, {"name", "高"}, {"value", "2"}}));
    // setJsonData edits the stored array without cacheParamChanged. The spy is made after
    // setCacheParam, so a signal of that call would not be counted here.
    EXPECT_EQ(changed.count(), 0);
    temp.setSysName("s");
    // empty() is a command that clears the data, not a question like Qt's isEmpty().
    temp.empty();
    EXPECT_TRUE(temp.sysName().isEmpty() && temp.cacheParam().isEmpty());
}

TEST(CardTexts, TypesRegionsStationsAndModes) {
    // The lookup is case-sensitive: "CIM" has a text while "cim" gives an empty one, as the
    // unlisted "DWG" does.
    const std::pair<const char*, const char*> types[] = {{"CIM", "场景工程"}, {"BIM", "BIM工程"}, {"SUBCIM", "子工程"},
                                                         {"MODEL", "VXM工程"}, {"3DTILES", "VXM工程"}, {"DWG", ""},
                                                         {"cim", ""}};
    for (const auto& type : types) EXPECT_EQ(ProjectTypeText(type.first), QString::fromUtf8(type.second)) << type.first;

    // Province, city and region are joined in that order, and absent keys add nothing. The first
    // row shows the special case: with province 北京市 and city 北京 the city is left out, whereas 杭州市
    // stays after 浙江省. Text that is not JSON gives an empty result.
    const std::pair<const char*, const char*> regions[] = {
        {R"({"provinceName":"北京市","cityName":"北京","regionName":"朝阳区"})", "北京市朝阳区"},
        {R"({"provinceName":"浙江省","cityName":"杭州市","regionName":"西湖区"})", "浙江省杭州市西湖区"},
        {R"({"provinceName":"浙江省"})", "浙江省"},
        {"not json", ""}};
    for (const auto& region : regions)
        EXPECT_EQ(RegionText(QString::fromUtf8(region.first)), QString::fromUtf8(region.second)) << region.first;

    // What counts is the number of comma-separated parts, which must be five. "1,2,3,4," passes
    // because the empty part after the last comma is counted; four or six parts fail.
    const std::pair<const char*, bool> stations[] = {{"1,2,3,4,5", true}, {"1,2,3,4,", true}, {"1,2,3,4", false},
                                                     {"", false},          {"1,2,3,4,5,6", false}};
    for (const auto& station : stations) EXPECT_EQ(IsCameraBound(station.first), station.second) << station.first;

    // -1 shares the text of mode 2, so a number outside the known modes still shows a text.
    const std::pair<int, const char*> modes[] = {{0, "效果"}, {1, "平衡"}, {2, "极速"}, {-1, "极速"}};
    for (const auto& mode : modes) EXPECT_EQ(ConvertTypeText(mode.first), QString::fromUtf8(mode.second));
    // Rounds to the nearest hundredth instead of cutting off: 89.996 goes up to 90.0, and -12.344
    // becomes -12.34.
    EXPECT_EQ(TwoDecimals(89.996), 90.0);
    EXPECT_EQ(TwoDecimals(-12.344), -12.34);
    EXPECT_EQ(GeoText(121.5), "121.500000000000");
}

// Builds a row in the shape the merge reads: a map with the name under Qt::UserRole + 1, and one
// child row per name. The recursion passes no children, so it ends one level down. The caller owns
// the returned item, which owns its children.
QStandardItem* Floor(const QString& name, const QStringList& children) {
    auto* item = new QStandardItem;
    item->setData(QVariantMap{{"name", name}}, Qt::UserRole + 1);
    for (const QString& child : children) item->appendRow(Floor(child, {}));
    return item;
}

// Flattens a row and its direct children into one string such as "A:a1,a2,a3", so names, order and
// grouping are checked in one comparison.
QString Names(QStandardItem* item) {
    QStringList names;
    for (int row = 0; row < item->rowCount(); ++row)
        names << item->child(row)->data(Qt::UserRole + 1).toMap().value("name").toString();
    return item->data(Qt::UserRole + 1).toMap().value("name").toString() + ":" + names.join(",");
}

TEST(FloorTreeMerge, ConsecutiveFloorsOfOneNameBecomeOneRow) {
    // The first two A rows are neighbours and become one, with their children in the original
    // order. The last A follows B, so it stays a row of its own although the name occurred before.
    const QList<QStandardItem*> merged =
        MergeFloorItems({Floor("A", {"a1"}), Floor("A", {"a2", "a3"}), Floor("B", {"b"}), Floor("A", {"a4"})});
    QStringList rows;
    for (QStandardItem* item : merged) rows << Names(item);
    EXPECT_EQ(rows, (QStringList{"A:a1,a2,a3", "B:b", "A:a4"}));
    // No model owns the merged rows, so the test deletes them; each row takes its children with
    // it.
    qDeleteAll(merged);
}

}  // namespace
