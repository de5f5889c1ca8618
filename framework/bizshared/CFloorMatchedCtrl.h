#pragma once

// The floor matching of a BIM project, the same in the editor and on the home
// page: a working copy of the custom floors (the floor model) and the real
// floors of every model project, each marked while a custom floor holds it,
// edited through the invokables and stored only on save. The plug-in's own
// controller says where the floor information comes from and publishes it to
// QML as "floorMatchedCtrl", the floor model as "floorModel".
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "framework/bizshared/CFloorInfo.h"
#include "framework/bizshared/CFloorTempModel.h"
#include "framework/bizshared/IFloorMatchSource.h"

namespace BIZSHARED {
namespace FLOORINFO {

// One real floor of a model project as the model's column lists it.
struct TProjFloorItem {
    QString projGuid;
    QString projName;
    QString floorName;
    bool isMatched = false;
};

class CFloorMatchedCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray allMatchedProj READ allMatchedProj NOTIFY allMatchedProjChanged)
    Q_PROPERTY(QJsonArray seletedProjFloor READ seletedProjFloor NOTIFY seletedProjFloorChanged)

public:
    ~CFloorMatchedCtrl() override;

    CFloorTempModel* GetFloorModel() const { return m_floorModel.get(); }
    // {"projName"} per model project with real floors, in ascending GUID text order.
    QJsonArray allMatchedProj() const;
    // {"floorName", "projGuid", "projName", "isMatched"} per real floor of the chosen model project.
    QJsonArray seletedProjFloor() const;

    // Loads the default floors, stores nothing.
    Q_INVOKABLE void resetFloorInfo();
    // Stores the rows in display order; with bClearEmptyFloor rows without real floors are left out.
    Q_INVOKABLE void saveMatchedFloorInfo(bool bClearEmptyFloor);
    Q_INVOKABLE bool addModel(QString floorName);
    Q_INVOKABLE bool changeFloorName(QString newName);
    // Removes the selected rows and frees their real floors; false when none is selected.
    Q_INVOKABLE bool removeSelectedModel();
    Q_INVOKABLE void moveUpCurrentModel();
    Q_INVOKABLE void movedownCurrentModel();
    // Not range-checked: an index past the last model shows no floors.
    Q_INVOKABLE void setSelectedProjIndex(int index);
    // Matches the real floor to the current row; false without one.
    Q_INVOKABLE bool addMatchedFloor(QString vxmProj, QString projName, QString floorName);
    // Frees the real floor from the first row holding it.
    Q_INVOKABLE void removeFloorMatchedInfo(QString vxmProj, QString floorName);
    // Frees the real floor from the current row.
    Q_INVOKABLE void removeCurMatchedFloor(QString vxmProj, QString floorName);

signals:
    void allMatchedProjChanged();
    void seletedProjFloorChanged();

protected:
    CFloorMatchedCtrl();

    // Loads the stored matching, or every floor while none is stored.
    void refill();
    // The floor information being matched, looked up for each operation;
    // null while there is none, and then nothing is read or stored.
    virtual std::unique_ptr<IFloorMatchSource> FloorSource() const = 0;
    // Runs after the rows went into the floor information.
    virtual void OnFloorsSaved() {}

private:
    using FloorsByModel = QMap<QString, QStringList>;

    void fillFloorInfo(IFloorMatchSource& source, const QList<TCustomFloorName>& list);
    // Marks the real floors; an unmatched one only when no row still holds it.
    void markProjFloors(const FloorsByModel& floorsByModel, bool matched);

    std::unique_ptr<CFloorTempModel> m_floorModel;
    QList<QList<TProjFloorItem>> m_projFloors;
    int m_selectedProjIndex = 0;
};

}  // namespace FLOORINFO
}  // namespace BIZSHARED
