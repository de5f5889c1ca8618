#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace NWUTILITY {

// A proxy for QML whose row filter is the method
//   bool filterRow(QAbstractItemModel* source, QJsonValue filterData, int row, const QModelIndex& parent)
// of another object, called by name.
class CSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(QJsonValue filterData READ GetFilterData WRITE SetFilterData NOTIFY filterDataChanged)
    Q_PROPERTY(QObject* source READ GetSource WRITE SetSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject* sortFilter READ GetSortFilter WRITE SetSortFilter NOTIFY sortFilterChanged)

public:
    explicit CSortFilterProxyModel(QObject* parent = nullptr);

    QJsonValue GetFilterData() const { return m_filterData; }
    void SetFilterData(const QJsonValue& data);
    QObject* GetSource() const { return sourceModel(); }
    // A non-model object sets no source.
    void SetSource(QObject* source);
    QObject* GetSortFilter() const { return m_sortFilter; }
    void SetSortFilter(QObject* sortFilter);

signals:
    void filterDataChanged();
    void sourceChanged();
    void sortFilterChanged();

protected:
    // Runs the row filter again over all rows.
    void UpdateFilter();
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QJsonValue m_filterData;
    QPointer<QObject> m_sortFilter;  // borrowed
};

}  // namespace NWUTILITY
