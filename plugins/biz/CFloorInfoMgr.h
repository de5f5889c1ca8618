/*
 * Joins the floor queries offered to callers with the events that change their answers. Events
 * arrive through the observer interfaces, update m_floorInfo and m_cache, and go out again through
 * the subject base once the cache has finished. PostInit has to run before events can arrive, and
 * until a project is ready the name queries give only default answers.
 */
#pragma once

#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "framework/utility/ISubject.h"
#include "plugins/biz/CFloorCategoryCache.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace BIZHUB {
namespace FLOORINFO {

// "FloorInfoMgr": keeps the floor information of the project the proxy
// reports ready current with bindings and model changes, with the category
// cache in step, and tells its observers.
class CFloorInfoMgr : public QORA::IMgrObject,
                      public IFloorInfoMgr,
                      public QORA::UNIGINE::ICompObserver,
                      public QORA::UNIGINE::IProjectObserver,
                      public CProjectProxyObserver,
                      public NWUTILITY::ISubject<IFloorInfoObserver> {
public:
    CFloorInfoMgr();

    QString GetName() const override;
    bool PostInit() override;
    bool UnInit() override;

    QList<TCustomFloorName> GetAllFloorInfo() override;
    QMap<QString, QStringList> GetAllFloorOrderInfo() override;
    QList<QString> GetFloorNamesByVxmGuid(const QString& modelGuid) override;
    TCustomFloorName GetFloorInfoByRealFloor(const TRealFloorName& realFloor) override;
    TCustomFloorName GetFloorInfoByAliasFloor(const QString& alias) override;
    // Does nothing while m_floorInfo is null, so matches can be set only once a project is ready.
    void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) override;
    // The reference may belong to the current floor info object, which is released on
    // deactivation; copy the list to keep it longer.
    const QList<TCustomFloorName>& GetMatchedFloorInfo() override;
    QList<TCustomFloorName> GetDefaultFloorInfo() override;
    void GetFloorTreeItems(QList<QStandardItem*>& out) override;
    void GetCategoryComps(const TFloorCategoryPath& path, QStringList& out) override;
    QStringList GetFloorComps(const QString& floorName) override;
    TCompFloorInfo GetCompFloorInfo(const QString& compGuid) override;
    QString GetCompFloorName(const QString& compGuid) override;
    void IsolateCompFloor(const QString& compGuid) override;
    void AddObserver(IFloorInfoObserver* observer, int priority) override;
    void RemoveObserver(IFloorInfoObserver* observer) override;

    void OnProjectReady(const QString& guid) override;
    void OnProjectDeactivated(const QString& guid) override;
    void OnBimProjBound(const QString& projGuid, const QStringList& bimProjGuids) override;
    void OnBimProjsUnbound(const QString& projGuid, const QStringList& bimProjGuids) override;
    void OnModelAdded(const QString& projGuid, const QString& modelGuid) override;
    void OnModelReplaced(const QString& projGuid, const QString& modelGuid, const QString& otherModelGuid) override;
    void OnModelRemoved(const QString& projGuid, const QString& modelGuid) override;
    void OnEngineSceneImported(const QString& projGuid) override;

    CFloorCategoryCache& Cache() { return m_cache; }

private:
    // Events of a loaded CIM project are not the manager's outside the BIM mode.
    bool Ignored(const QString& projGuid);
    // Builds the completion handed to the cache; nothing is sent until the cache calls it.
    CFloorCategoryCache::Done NotifyLoaded(const QString& projGuid);
    // The counterpart for changes after the load, sending OnFloorInfoUpdated instead.
    CFloorCategoryCache::Done NotifyUpdated(const QString& projGuid);
    // Empty when the project proxy is not found.
    QStringList BoundProjects(const QString& projGuid);

    // Null until a project is ready and again after deactivation or UnInit, so every use has to
    // check it.
    std::shared_ptr<BIZSHARED::FLOORINFO::CFloorInfo> m_floorInfo;
    // Its completions notify through the subject base. As a member it is destroyed, and its jobs
    // waited for, before that base goes.
    CFloorCategoryCache m_cache;
};

}  // namespace FLOORINFO
}  // namespace BIZHUB
