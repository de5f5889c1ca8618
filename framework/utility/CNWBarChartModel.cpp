/*
 * Packs bar series into JSON objects and stores what the chart displays. Each setter replaces its
 * value and signals without comparing, so setting an equal value notifies again. The largest value
 * is not worked out from the series: the caller sets it alongside them.
 */
#include "framework/utility/CNWBarChartModel.h"

#include <QVariant>

namespace NWUTILITY {

QJsonValue ColorToJson(const QColor& color) { return QJsonValue::fromVariant(QVariant(color)); }

QJsonObject CNWBarChartModel::CreateBar(const QString& name, const QString& format, const QColor& startColor,
                                        const QColor& endColor, const QList<double>& data) {
    QJsonArray values;
    // The order of the values is kept, and an empty list gives an empty "data" array.
    for (double value : data) values.append(value);
    return {{QStringLiteral("name"), name},
            {QStringLiteral("format"), format},
            {QStringLiteral("startColor"), ColorToJson(startColor)},
            {QStringLiteral("endColor"), ColorToJson(endColor)},
            {QStringLiteral("data"), values}};
}

void CNWBarChartModel::SetAxisLabel(const QStringList& labels) {
    m_axisLabel = labels;
    emit axisLabelChanged();
}

void CNWBarChartModel::SetSeries(const QJsonArray& series) {
    m_series = series;
    emit seriesChanged();
}

void CNWBarChartModel::SetMaxValue(double value) {
    m_maxValue = value;
    emit maxValueChanged();
}

}  // namespace NWUTILITY
