#pragma once

// The working copy of a BIM project's custom floors while the floor-matching
// dialog is open: the rows in display order, each with the real floors of the
// attached models matched to it, a current row and a selection of rows.
#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

namespace HalvoEditor {

// One real floor of an attached model matched to a custom floor.
struct TProjFloor {
    QString projGuid;
    QString projName;
    QString floorName;
};

// Model GUID text to its matched real floors in the order they were added; no
// key maps to an empty list.
using MatchedFloorMap = QMap<QString, QList<TProjFloor>>;

struct TFloorRow {
    QString floorName;
    MatchedFloorMap matchedFloors;
};

class CFloorTempData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString floorName READ floorName WRITE setFloorName NOTIFY floorNameChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    CFloorTempData() = default;

    QString floorName() const { return m_floorName; }
    void setFloorName(const QString& name);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    MatchedFloorMap& matchedFloors() { return m_matchedFloors; }
    const MatchedFloorMap& matchedFloors() const { return m_matchedFloors; }
    // Removes the first entry of the floor under the model; drops the model's key once it is empty.
    void removeMatchedFloor(const QString& projGuid, const QString& floorName);
    bool holdsFloor(const QString& projGuid, const QString& floorName) const;

signals:
    void floorNameChanged();
    void isSelectedChanged();

private:
    QString m_floorName;
    MatchedFloorMap m_matchedFloors;
    bool m_isSelected = false;
};

class CFloorTempModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QJsonArray curMatchedFloors READ curMatchedFloors NOTIFY curMatchedFloorsChanged)

public:
    static constexpr int kListDataRole = Qt::UserRole;

    CFloorTempModel() = default;
    ~CFloorTempModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // {"floorName", "projGuid", "projName"} per matched floor of the current row, models by GUID text.
    QJsonArray curMatchedFloors() const;
    int currentIndex() const { return m_currentIndex; }

    Q_INVOKABLE void clearAndSelected(int index);
    Q_INVOKABLE void ctrlSelected(int index);
    Q_INVOKABLE void regionSelected(int nBegin, int nEnd);

    // Below the current row, else at the top; false for a name in use.
    bool addModel(const QString& floorName);
    bool changeFloorName(const QString& newName);
    void moveUpCurrentModel();
    void movedownCurrentModel();
    bool hasFloorName(const QString& name) const;
    bool addCurMatchedFloor(const QString& projGuid, const QString& projName, const QString& floorName);
    bool removeCurMatchedFloor(const QString& projGuid, const QString& floorName);
    // From the first row in display order that holds it.
    void removeMatchedFloor(const QString& projGuid, const QString& floorName);
    // Replaces every row; the current index keeps its value.
    void setFloorRows(const QList<TFloorRow>& rows);
    QList<TFloorRow> getAllFloorRows() const;
    QList<TFloorRow> getSelectedFloorRows() const;
    void removeSelectedModel();
    void clearSelected();

signals:
    void curMatchedFloorsChanged();

private:
    bool isRow(int index) const { return index >= 0 && index < m_items.size(); }
    CFloorTempData* currentRow() const { return isRow(m_currentIndex) ? m_items[m_currentIndex] : nullptr; }
    void setCurrentIndex(int index);
    void swapWithCurrent(int other);
    void deleteItems();

    QList<CFloorTempData*> m_items;
    int m_currentIndex = -1;
};

}  // namespace HalvoEditor
