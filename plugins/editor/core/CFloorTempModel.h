#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// The working copy of a BIM project's custom floors while the user matches
// real floors of its models to them: entries in display order, a current
// floor whose matched floors are shown and edited, and a selection.
namespace Terrix {

// One real floor of a model project matched to a custom floor.
struct TMatchedFloor {
    QString projGuid;
    QString projName;
    QString floorName;
};

// Model project GUID text to its matched floors, in the order they were matched.
using MatchedFloors = QMap<QString, QList<TMatchedFloor>>;

// A custom floor as the list model takes and gives it.
struct TTempFloor {
    QString floorName;
    MatchedFloors childFloors;
};

class CFloorTempData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString floorName READ floorName WRITE setFloorName NOTIFY floorNameChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    CFloorTempData(const QString& floorName, const MatchedFloors& childFloors);

    QString floorName() const { return m_floorName; }
    void setFloorName(const QString& name);
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected);
    // A key is present only while its list is not empty.
    MatchedFloors& childFloors() { return m_childFloors; }
    const MatchedFloors& childFloors() const { return m_childFloors; }

signals:
    void floorNameChanged();
    void isSelectedChanged();
    void childFloorsChanged();

private:
    QString m_floorName;
    MatchedFloors m_childFloors;
    bool m_selected = false;
};

class CFloorTempModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QJsonArray curMatchedFloors READ curMatchedFloors NOTIFY curMatchedFloorsChanged)

public:
    static constexpr int kDataRole = 256;

    ~CFloorTempModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // {"floorName", "projGuid", "projName"} per matched floor of the current floor.
    QJsonArray curMatchedFloors() const;
    int currentIndex() const { return m_current; }

    // Makes the floor current and the only selected one.
    Q_INVOKABLE void clearAndSelected(int index);
    // Toggles the floor's selection; no floor stays current.
    Q_INVOKABLE void ctrlSelected(int index);
    // Selects the floors between both, inclusive, and only those; no floor stays current.
    Q_INVOKABLE void regionSelected(int nBegin, int nEnd);

    // Replaces the entries; the current index stays.
    void setFloors(const QList<TTempFloor>& floors);
    // False for a name in use; after the current floor, else first.
    bool addFloor(const QString& name);
    // The current floor's name; false without one or for another floor's name.
    bool renameCurrent(const QString& name);
    bool addMatched(const QString& projGuid, const QString& projName, const QString& floorName);
    bool removeFromCurrent(const QString& projGuid, const QString& floorName);
    // From the first floor that holds it.
    void removeAnywhere(const QString& projGuid, const QString& floorName);
    void removeSelected();
    void moveUp();
    void moveDown();
    QList<TTempFloor> allFloors() const;
    QList<TTempFloor> selectedFloors() const;

signals:
    void curMatchedFloorsChanged();

private:
    bool IsValid(int index) const { return index >= 0 && index < m_entries.size(); }
    bool HasName(const QString& name) const;
    void SetCurrent(int index);
    void Swap(int first, int second);
    static bool RemoveMatched(CFloorTempData& entry, const QString& projGuid, const QString& floorName);

    QList<CFloorTempData*> m_entries;
    int m_current = -1;
};

}  // namespace Terrix

Q_DECLARE_METATYPE(Terrix::CFloorTempData*)
