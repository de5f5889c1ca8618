/*
 * Holds a line chart's data as JSON properties that QML can bind to. The axes are bound straight
 * to their members, while lines and limits go through getters and setters. C++ code fills the axes
 * through SetAxisX and SetAxisY, whose keys are the ones a reader of the properties finds.
 */
#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>

namespace NWUTILITY {

// Data of a QML line chart: two axes, the lines and the limit lines.
class CNWLineChartModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonObject axisX MEMBER m_axisX NOTIFY axisXChanged)
    Q_PROPERTY(QJsonObject axisY MEMBER m_axisY NOTIFY axisYChanged)
    Q_PROPERTY(QJsonArray chartData READ GetChartData WRITE SetChartData NOTIFY chartDataChanged)
    Q_PROPERTY(QJsonArray limitData READ GetLimitData WRITE SetLimitData NOTIFY limitDataChanged)

public:
    explicit CNWLineChartModel(QObject* parent = nullptr) : QObject(parent) {}

    // One line: {"name", "color", "fill", "points": [{"x", "y"}, ...]}.
    static QJsonObject CreateLine(const QString& name, const QList<QPair<double, double>>& points,
                                  const QColor& color, bool fill);
    // One limit line: {"name", "color", "value"}.
    static QJsonObject CreateLimit(const QString& name, const QColor& color, double value);

    // Signals at every call, while a write through the axisX property signals only when the object
    // differs.
    void SetAxisX(double min, double max, const QString& format, const QColor& color, int ticks);
    void SetAxisY(double min, double max, const QString& format, int ticks);
    // Returns a copy: changing it leaves the chart as it is until it goes back through
    // SetChartData.
    QJsonArray GetChartData() const { return m_chartData; }
    void SetChartData(const QJsonArray& lines);
    QJsonArray GetLimitData() const { return m_limitData; }
    void SetLimitData(const QJsonArray& limits);

signals:
    void axisXChanged();
    void axisYChanged();
    void chartDataChanged();
    void limitDataChanged();

private:
    // Empty, without any keys, until the axis is first set, so a binding may read undefined values
    // before then.
    QJsonObject m_axisX;
    QJsonObject m_axisY;
    QJsonArray m_chartData;
    QJsonArray m_limitData;
};

}  // namespace NWUTILITY
