/*
 * Pins down the JSON that the chart models build, how their setters signal, and how CSerialModel
 * presents a JSON array as a Qt list model. The chart tests compare compact JSON text or count
 * signals. The serial tests share a fixture that fills a new model with three values before each
 * test, while a model tester watches every change made to it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>

#include "framework/utility/CNWBarChartModel.h"
#include "framework/utility/CNWLineChartModel.h"
#include "framework/utility/CSerialModel.h"
#include "testing/qt/QtTestApp.h"

using namespace NWUTILITY;

namespace {

// QJsonObject keeps its keys sorted, so the expected texts list them alphabetically, whatever
// order the model inserts them in.
std::string compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(); }

TEST(ChartModels, BuildSeriesLinesAndLimits) {
    EXPECT_EQ(compact(CNWBarChartModel::CreateBar("A", "%1", Qt::red, Qt::blue, {1, 2.5})),
              R"({"data":[1,2.5],"endColor":"#0000ff","format":"%1","name":"A","startColor":"#ff0000"})");
    // A translucent colour is written with its alpha in front, #AARRGGBB: alpha 128 gives the
    // leading 80. Opaque colours have six digits.
    EXPECT_EQ(compact(CNWLineChartModel::CreateLine("L", {}, QColor(0, 128, 0, 128), true)),
              R"({"color":"#80008000","fill":true,"name":"L","points":[]})");
    EXPECT_EQ(compact(CNWLineChartModel::CreateLine("L", {{1, 2}, {3, -4}}, Qt::black, false)),
              R"({"color":"#000000","fill":false,"name":"L","points":[{"x":1,"y":2},{"x":3,"y":-4}]})");
    EXPECT_EQ(compact(CNWLineChartModel::CreateLimit("max", Qt::white, 9.5)),
              R"({"color":"#ffffff","name":"max","value":9.5})");
}

TEST(ChartModels, SettersReplaceAndAlwaysSignal) {
    CNWBarChartModel bars;
    QSignalSpy maxChanged(&bars, &CNWBarChartModel::maxValueChanged);
    EXPECT_EQ(bars.GetMaxValue(), 0);
    bars.SetMaxValue(3);
    // The same value again still signals, which is why two signals are expected.
    bars.SetMaxValue(3);
    EXPECT_EQ(maxChanged.size(), 2);
    EXPECT_EQ(bars.property("maxValue").toDouble(), 3);

    CNWLineChartModel lines;
    QSignalSpy axisChanged(&lines, &CNWLineChartModel::axisXChanged);
    lines.SetAxisX(0, 10, "%1 m", Qt::red, 5);
    // The Y axis must not raise the X axis signal: the count below stays 1.
    lines.SetAxisY(-1, 1, "%1", 3);
    EXPECT_EQ(axisChanged.size(), 1);
    EXPECT_EQ(compact(lines.property("axisX").toJsonObject()),
              R"({"color":"#ff0000","format":"%1 m","max":10,"min":0,"ticks":5})");
    EXPECT_EQ(compact(lines.property("axisY").toJsonObject()), R"({"format":"%1","max":1,"min":-1,"ticks":3})");
}

class SerialModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtTestApp(); }
    void SetUp() override { model.SetValues(QJsonArray{1, "two", true}); }
    CSerialModel model;
    // Declared after the model, so it attaches while the model is still empty and is destroyed
    // first. In Fatal mode a broken model rule aborts the test program.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SerialModel, RowsAreTheArrayElements) {
    EXPECT_EQ(model.rowCount(), 3);
    // The list is flat: a row has no children.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    EXPECT_EQ(model.data(model.index(1)).value<QJsonValue>(), QJsonValue("two"));
    EXPECT_FALSE(model.data(model.index(1), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.setData(model.index(2), 5.5));
    // A role other than the edit role (setData's default) is refused and leaves the value as it
    // was.
    EXPECT_FALSE(model.setData(model.index(2), 1, Qt::ToolTipRole));
    EXPECT_EQ(model.GetValues(), QJsonArray({1, "two", 5.5}));
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsEditable);
    // The invalid index stands for the list itself, which takes drops but cannot be edited.
    EXPECT_EQ(model.flags(QModelIndex()) & (Qt::ItemIsDropEnabled | Qt::ItemIsEditable), Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.supportedDropActions() & Qt::MoveAction);
    EXPECT_EQ(model.sibling(2, 0, model.index(0)).row(), 2);
    EXPECT_FALSE(model.sibling(3, 0, model.index(0)).isValid());
}

TEST_F(SerialModel, InsertsAndRemovesInsideTheArrayOnly) {
    // With three rows the last valid insert position is 3, which appends; 4 would leave a gap.
    EXPECT_FALSE(model.insertRows(4, 1));
    EXPECT_FALSE(model.insertRows(0, 0));
    EXPECT_TRUE(model.insertRows(3, 2));
    EXPECT_EQ(model.GetValues(), QJsonArray({1, "two", true, QJsonValue(), QJsonValue()}));
    // Rows 1 to 5 are asked for but the last is 4, so the whole call is refused, not shortened.
    EXPECT_FALSE(model.removeRows(1, 5));
    EXPECT_TRUE(model.removeRows(0, 5));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SerialModel, SetValuesResetsAndSignals) {
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &CSerialModel::valuesChanged);
    // Goes through the Qt property, as QML would. The spies were made after SetUp, so they count
    // this change alone.
    model.setProperty("values", QJsonArray{"x"});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
