#pragma once

// The working copy of a BIM project's custom floors while the user matches
// the real floors of its models to them: the rows in display order, each with
// the real floors matched to it, a current row whose matched floors are shown
// and edited, and a selection of rows apart from it.
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "framework/utility/CObjectListModel.h"

namespace BIZSHARED {
namespace FLOORINFO {

// One real floor of a model project matched to a custom floor.
struct TProjFloor {
    QString projGuid;
    QString projName;
    QString floorName;
};

// Model project GUID text to its matched real floors, in the order they were
// matched; no key maps to an empty list.
using MatchedFloorMap = QMap<QString, QList<TProjFloor>>;

// A plain copy of one row.
struct TFloorRow {
    QString floorName;
    MatchedFloorMap matchedFloors;
};

class CFloorTempData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString floorName READ floorName WRITE setFloorName NOTIFY floorNameChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    CFloorTempData(const QString& floorName, const MatchedFloorMap& matchedFloors);

    QString floorName() const { return m_floorName; }
    void setFloorName(const QString& name);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    MatchedFloorMap& matchedFloors() { return m_matchedFloors; }
    const MatchedFloorMap& matchedFloors() const { return m_matchedFloors; }
    // Removes the first entry of the floor under the model and the model's
    // key once it is empty; false when the row does not hold the floor.
    bool removeMatchedFloor(const QString& projGuid, const QString& floorName);

signals:
    void floorNameChanged();
    void isSelectedChanged();

private:
    QString m_floorName;
    MatchedFloorMap m_matchedFloors;
    bool m_isSelected = false;
};

// One role, 256 "listData", the row's CFloorTempData. Names compare exactly,
// letter case included.
class CFloorTempModel : public NWUTILITY::CObjectListModel<CFloorTempData> {
    Q_OBJECT
    Q_PROPERTY(QJsonArray curMatchedFloors READ curMatchedFloors NOTIFY curMatchedFloorsChanged)

public:
    CFloorTempModel() : CObjectListModel("listData") {}

    // {"floorName", "projGuid", "projName"} per matched floor of the current
    // row, models in ascending GUID text order; empty without a current row.
    QJsonArray curMatchedFloors() const;
    // A value outside the rows means no current row.
    int currentIndex() const { return m_currentIndex; }

    // Makes the row current and the only selected one.
    Q_INVOKABLE void clearAndSelected(int index);
    // Toggles the row's selection; no row stays current.
    Q_INVOKABLE void ctrlSelected(int index);
    // Selects the rows between both, inclusive, and only those; no row stays current.
    Q_INVOKABLE void regionSelected(int nBegin, int nEnd);

    // Below the current row, else at the top; false for a name in use.
    bool addModel(const QString& floorName);
    // The current row's name; false without one or for another row's name.
    bool changeFloorName(const QString& newName);
    // The current row swaps with its neighbour and stays current.
    void moveUpCurrentModel();
    void movedownCurrentModel();
    bool hasFloorName(const QString& name) const;
    // False without a current row; the same floor may be matched twice.
    bool addCurMatchedFloor(const QString& projGuid, const QString& projName, const QString& floorName);
    bool removeCurMatchedFloor(const QString& projGuid, const QString& floorName);
    // From the first row in display order that holds it.
    void removeMatchedFloor(const QString& projGuid, const QString& floorName);
    // Replaces every row, none selected; the current index keeps its value.
    void setFloorRows(const QList<TFloorRow>& rows);
    QList<TFloorRow> getAllFloorRows() const;
    QList<TFloorRow> getSelectedFloorRows() const;
    // Removes the selected rows; no row stays current.
    void removeSelectedModel();
    void clearSelected();

signals:
    void curMatchedFloorsChanged();

private:
    CFloorTempData* currentRow() const { return entryAt(m_currentIndex); }
    void setCurrentIndex(int index);
    void swapWithCurrent(int other);

    int m_currentIndex = -1;
};

}  // namespace FLOORINFO
}  // namespace BIZSHARED
