#pragma once

// The floor information of the BIM projects the home page has shown: one
// floor-information object per project, kept in step with its attached
// models and read and written by the floor matching.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include "framework/bizshared/CFloorInfo.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CFloorInfoMgr : public IMgrObj {
public:
    using CFloorInfo = BIZSHARED::FLOORINFO::CFloorInfo;
    using TCustomFloorName = BIZSHARED::FLOORINFO::TCustomFloorName;

    ~CFloorInfoMgr() override = default;
    void Init() override {}
    void UnInit() override {}
    void RegisterContext(QQmlContext*) override {}
    void OnViewReady() override {}
    virtual QList<TCustomFloorName> GetAllFloorInfo(const QString& bimGuid);

    // Reads the project's floors and stored configuration once; a later call keeps that object.
    void LoadFloorInfo(const QString& bimGuid);
    void RemoveFloorInfo(const QString& bimGuid);
    void AddVxmProj(const QString& bimGuid, const QString& modelGuid);
    void RemoveVxmProj(const QString& bimGuid, const QString& modelGuid);
    void UpdateVxmProj(const QString& bimGuid, const QString& oldGuid, const QString& newGuid);
    QMap<QString, QStringList> GetAllFloorOrderInfo(const QString& bimGuid);
    QList<TCustomFloorName> GetDefaultFloorInfo(const QString& bimGuid);
    QList<TCustomFloorName> GetMatchedFloorInfo(const QString& bimGuid);
    void SetMatchedFloorInfo(const QString& bimGuid, const QList<TCustomFloorName>& floors);

private:
    // The project's object, held by the caller while it uses it; null without an entry.
    std::shared_ptr<CFloorInfo> find(const QString& bimGuid) const { return m_floorInfos.value(bimGuid); }

    QMap<QString, std::shared_ptr<CFloorInfo>> m_floorInfos;
};

}  // namespace HalvoEditor
