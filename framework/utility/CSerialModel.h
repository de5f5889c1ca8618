/*
 * Keeps the rows of a Qt list model in one JSON array, which QML can read and replace as a whole
 * through the values property. Views reach single rows through the overridden QAbstractListModel
 * methods instead, so both ways work on the same m_values.
 */
#pragma once

#include <QAbstractListModel>
#include <QJsonArray>

namespace NWUTILITY {

// An editable list model over a JSON array: row i is element i.
class CSerialModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QJsonArray values READ GetValues WRITE SetValues NOTIFY valuesChanged)

public:
    explicit CSerialModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Hands out a copy, cheap because QJsonArray is implicitly shared; changing it leaves the
    // model as it is until SetValues gets it back.
    QJsonArray GetValues() const { return m_values; }
    void SetValues(const QJsonArray& values);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    void valuesChanged();

private:
    bool holds(const QModelIndex& index) const;

    QJsonArray m_values;
};

}  // namespace NWUTILITY
