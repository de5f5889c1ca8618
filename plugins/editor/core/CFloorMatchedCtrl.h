#pragma once

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/editor/core/CFloorTempModel.h"
#include "plugins/editor/core/IController.h"

namespace Terrix {

// One real floor of a model project and whether a custom floor matches it.
struct TProjectFloor {
    QString projGuid;
    QString projName;
    QString floorName;
    bool isMatched = false;
};

// The floor matching of a BIM project: a working copy of the custom floors
// ("floorModel") and the real floors of every model project, edited by the
// page through "floorMatchedCtrl" and written into "FloorInfoMgr" only on save.
class CFloorMatchedCtrl : public QObject, public IController {
    Q_OBJECT
    Q_PROPERTY(QJsonArray allMatchedProj READ allMatchedProj NOTIFY allMatchedProjChanged)
    Q_PROPERTY(QJsonArray seletedProjFloor READ seletedProjFloor NOTIFY seletedProjFloorChanged)

public:
    CFloorMatchedCtrl();
    ~CFloorMatchedCtrl() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}

    CFloorTempModel& floorModel() { return *m_model; }
    // {"projName"} per model project with floors.
    QJsonArray allMatchedProj() const;
    // {"floorName", "projGuid", "projName", "isMatched"} per real floor of the selected model project.
    QJsonArray seletedProjFloor() const;

    Q_INVOKABLE void setSelectedProjIndex(int index);
    Q_INVOKABLE bool addMatchedFloor(QString vxmProj, QString projName, QString floorName);
    Q_INVOKABLE void removeCurMatchedFloor(QString vxmProj, QString floorName);
    Q_INVOKABLE void removeFloorMatchedInfo(QString vxmProj, QString floorName);
    // Loads the stored matching, or every floor when none is stored.
    Q_INVOKABLE void refillFloorInfo();
    // Loads the default floors of the project's models.
    Q_INVOKABLE void resetFloorInfo();
    Q_INVOKABLE void saveMatchedFloorInfo(bool bClearEmptyFloor);
    Q_INVOKABLE bool addModel(QString floorName);
    Q_INVOKABLE bool removeSelectedModel();
    Q_INVOKABLE bool changeFloorName(QString newName);
    Q_INVOKABLE void moveUpCurrentModel();
    Q_INVOKABLE void movedownCurrentModel();

signals:
    void allMatchedProjChanged();
    void seletedProjFloorChanged();

private:
    void Load(const QList<BIZHUB::FLOORINFO::TCustomFloorName>& floors);
    // Marks the real floors, each unmatched one only when no custom floor still matches it.
    void Mark(const QMap<QString, QStringList>& floors, bool matched);
    void MarkRemoved(const QString& projGuid, const QString& floorName);

    std::unique_ptr<CFloorTempModel> m_model;
    QList<QList<TProjectFloor>> m_projectFloors;
    int m_selectedProj = 0;
};

}  // namespace Terrix
