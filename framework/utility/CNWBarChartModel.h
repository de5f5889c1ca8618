#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

namespace NWUTILITY {

// Data of a QML bar chart: axis labels, series and the largest value.
class CNWBarChartModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList axisLabel READ GetAxisLabel WRITE SetAxisLabel NOTIFY axisLabelChanged)
    Q_PROPERTY(QJsonArray series READ GetSeries WRITE SetSeries NOTIFY seriesChanged)
    Q_PROPERTY(double maxValue READ GetMaxValue WRITE SetMaxValue NOTIFY maxValueChanged)

public:
    explicit CNWBarChartModel(QObject* parent = nullptr) : QObject(parent) {}

    // One series: {"name", "format", "startColor", "endColor", "data"}.
    static QJsonObject CreateBar(const QString& name, const QString& format, const QColor& startColor,
                                 const QColor& endColor, const QList<double>& data);

    QStringList GetAxisLabel() const { return m_axisLabel; }
    void SetAxisLabel(const QStringList& labels);
    QJsonArray GetSeries() const { return m_series; }
    void SetSeries(const QJsonArray& series);
    double GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);

signals:
    void axisLabelChanged();
    void seriesChanged();
    void maxValueChanged();

private:
    QStringList m_axisLabel;
    QJsonArray m_series;
    double m_maxValue = 0;
};

// A colour as Qt's colour text: "#rrggbb", or "#aarrggbb" when not opaque.
QJsonValue ColorToJson(const QColor& color);

}  // namespace NWUTILITY
