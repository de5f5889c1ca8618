#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "framework/bizshared/CFloorInfo.h"

class QStandardItem;

namespace BIZHUB {
namespace FLOORINFO {

using BIZSHARED::FLOORINFO::TCustomFloorName;
using BIZSHARED::FLOORINFO::TRealFloorName;

// The floor record of one component.
struct TCompFloorInfo {
    QString guid;
    QString bimProject;
    QString projectGuid;
    QString bimId;
    QString text;
    QString specialty;
    QString disciplineGroup;
    QString realFloor;
    QString customFloor;
    QString mainType;
    QString subType;
    QString name;
    QStringList list;
};

// One leaf of the floor tree.
struct TFloorCategoryPath {
    QString subType;
    QString mainType;
    QString specialty;
    // A custom floor name.
    QString floorName;
};

class IFloorInfoObserver {
public:
    virtual void OnFloorInfoLoaded(const QString& projGuid) = 0;
    virtual void OnFloorInfoUpdated(const QString& projGuid) = 0;
    virtual ~IFloorInfoObserver() = default;
};

// "FloorInfoMgr": the floors of the ready project and which components stand
// on them. Without a ready project the queries give their empty answers. UI thread.
class IFloorInfoMgr {
public:
    virtual QList<TCustomFloorName> GetAllFloorInfo() = 0;
    virtual QMap<QString, QStringList> GetAllFloorOrderInfo() = 0;
    virtual QList<QString> GetFloorNamesByVxmGuid(const QString& modelGuid) = 0;
    // Without floor information, the real floor under its own name.
    virtual TCustomFloorName GetFloorInfoByRealFloor(const TRealFloorName& realFloor) = 0;
    virtual TCustomFloorName GetFloorInfoByAliasFloor(const QString& alias) = 0;
    virtual void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) = 0;
    virtual const QList<TCustomFloorName>& GetMatchedFloorInfo() = 0;
    virtual QList<TCustomFloorName> GetDefaultFloorInfo() = 0;
    // Appends the top-level items; the caller owns them.
    virtual void GetFloorTreeItems(QList<QStandardItem*>& out) = 0;
    virtual void GetCategoryComps(const TFloorCategoryPath& path, QStringList& out) = 0;
    virtual QStringList GetFloorComps(const QString& floorName) = 0;
    virtual TCompFloorInfo GetCompFloorInfo(const QString& compGuid) = 0;
    virtual QString GetCompFloorName(const QString& compGuid) = 0;
    // Hides the floors above the component's and the beams and slabs of its own.
    virtual void IsolateCompFloor(const QString& compGuid) = 0;
    virtual void AddObserver(IFloorInfoObserver* observer, int priority) = 0;
    virtual void RemoveObserver(IFloorInfoObserver* observer) = 0;
    virtual ~IFloorInfoMgr() = default;
};

}  // namespace FLOORINFO
}  // namespace BIZHUB
