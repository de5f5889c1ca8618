/*
 * Turns lines, limits and axis settings into the JSON that the chart's properties hold. The static
 * functions only build objects; the caller gathers them in an array and passes it to SetChartData
 * or SetLimitData. Each setter replaces the whole value and then signals, so a reader called by
 * the signal finds the new data.
 */
#include "framework/utility/CNWLineChartModel.h"

#include "framework/utility/CNWBarChartModel.h"

namespace NWUTILITY {

QJsonObject CNWLineChartModel::CreateLine(const QString& name, const QList<QPair<double, double>>& points,
                                          const QColor& color, bool fill) {
    QJsonArray values;
    // Points keep their order and are not sorted by x: (0, 1.5) and (1, 2) become [{"x": 0, "y":
    // 1.5}, {"x": 1, "y": 2}].
    for (const auto& point : points)
        values.append(QJsonObject{{QStringLiteral("x"), point.first}, {QStringLiteral("y"), point.second}});
    return {{QStringLiteral("name"), name},
            {QStringLiteral("color"), ColorToJson(color)},
            {QStringLiteral("fill"), fill},
            {QStringLiteral("points"), values}};
}

QJsonObject CNWLineChartModel::CreateLimit(const QString& name, const QColor& color, double value) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("color"), ColorToJson(color)}, {QStringLiteral("value"), value}};
}

void CNWLineChartModel::SetAxisX(double min, double max, const QString& format, const QColor& color, int ticks) {
    // The object is built afresh, so nothing of the former axis remains. The range is stored as
    // given, without a check that min lies below max.
    m_axisX = {{QStringLiteral("min"), min},
               {QStringLiteral("max"), max},
               {QStringLiteral("format"), format},
               {QStringLiteral("color"), ColorToJson(color)},
               {QStringLiteral("ticks"), ticks}};
    emit axisXChanged();
}

void CNWLineChartModel::SetAxisY(double min, double max, const QString& format, int ticks) {
    // Unlike the x axis, this object has no "color" key.
    m_axisY = {{QStringLiteral("min"), min},
               {QStringLiteral("max"), max},
               {QStringLiteral("format"), format},
               {QStringLiteral("ticks"), ticks}};
    emit axisYChanged();
}

void CNWLineChartModel::SetChartData(const QJsonArray& lines) {
    m_chartData = lines;
    emit chartDataChanged();
}

void CNWLineChartModel::SetLimitData(const QJsonArray& limits) {
    m_limitData = limits;
    emit limitDataChanged();
}

}  // namespace NWUTILITY
