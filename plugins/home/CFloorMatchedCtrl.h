#pragma once

// The floor-management dialog of a BIM project: its custom floors (the floor
// model), the real floors of each attached model marked while some custom
// floor holds them, matching and unmatching, and saving the rows as the
// project's matched floor list.
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/bizshared/CFloorInfo.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CFloorTempModel;

// One real floor of an attached model as the model's column lists it.
struct TProjFloorItem {
    QString projGuid;
    QString projName;
    QString floorName;
    bool isMatched = false;
};

class CFloorMatchedCtrl : public QObject, public IMgrObj {
    Q_OBJECT
    Q_PROPERTY(QJsonArray allMatchedProj READ allMatchedProj NOTIFY allMatchedProjChanged)
    Q_PROPERTY(QJsonArray seletedProjFloor READ seletedProjFloor NOTIFY seletedProjFloorChanged)

public:
    using TCustomFloorName = BIZSHARED::FLOORINFO::TCustomFloorName;

    CFloorMatchedCtrl();
    ~CFloorMatchedCtrl() override;

    void Init() override {}
    void UnInit() override {}
    // "floorModel" and "floorMatchedCtrl".
    void RegisterContext(QQmlContext* context) override;
    void OnViewReady() override {}

    CFloorTempModel* GetFloorModel() const { return m_floorModel; }
    // {"projName"} per attached model with real floors, models by GUID text.
    QJsonArray allMatchedProj() const;
    // {"floorName", "projGuid", "projName", "isMatched"} per real floor of the chosen model.
    QJsonArray seletedProjFloor() const;

    Q_INVOKABLE void refillFloorInfo(QString bimProj);
    Q_INVOKABLE void resetFloorInfo();
    Q_INVOKABLE void saveMatchedFloorInfo(bool bClearEmptyFloor);
    Q_INVOKABLE bool addModel(QString floorName);
    Q_INVOKABLE bool changeFloorName(QString newName);
    Q_INVOKABLE bool removeSelectedModel();
    Q_INVOKABLE void moveUpCurrentModel();
    Q_INVOKABLE void movedownCurrentModel();
    Q_INVOKABLE void setSelectedProjIndex(int index);
    Q_INVOKABLE bool addMatchedFloor(QString vxmProj, QString projName, QString floorName);
    Q_INVOKABLE void removeFloorMatchedInfo(QString vxmProj, QString floorName);
    Q_INVOKABLE void removeCurMatchedFloor(QString vxmProj, QString floorName);

signals:
    void allMatchedProjChanged();
    void seletedProjFloorChanged();

private:
    using FloorsByModel = QMap<QString, QStringList>;

    void fillFloorInfo(const QList<TCustomFloorName>& list);
    void buildFloorRows(const QMap<QString, QString>& names, const QList<TCustomFloorName>& list,
                        FloorsByModel& matchedByModel);
    void buildProjFloors(const QMap<QString, QString>& names, const FloorsByModel& matchedByModel);
    void markProjFloors(const FloorsByModel& floorsByModel, bool matched);

    QString m_bimProj;
    CFloorTempModel* m_floorModel;
    QList<QList<TProjFloorItem>> m_projFloors;
    int m_selectedProjIndex = 0;
};

}  // namespace HalvoEditor
