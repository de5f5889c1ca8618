#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "framework/kernel/IMgrObject.h"
#include "framework/utility/ISubject.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/comp/CompRegistry.h"
#include "plugins/engine/comp/CompSelection.h"

namespace ZKSmartDB {
class IZKDBComp;
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace QORA {
namespace UNIGINE {

class CNWComp;
class IServerProjectModel;
class IUnigineProjectMgr;

// The component manager "NWCOMP_MGR": one CNWComp per database component of
// every loaded project and of the BIM projects bound to it, kept in registries
// by GUID text (projects and components in ascending text), with the queries,
// creations and edits of ICompMgr on top.
//
// Every operation holds the registry lock, a recursive mutex, so that a load on
// a worker thread is serialised against the user-interface thread; observers
// called from an operation may call back into the manager.
class CNWCompMgr : public ICompMgr, public IMgrObject, public NWUTILITY::ISubject<ICompObserver> {
public:
    CNWCompMgr();
    ~CNWCompMgr() override;

    // IMgrObject
    QString GetName() const override;

    // Loading
    void LoadProjectComps(const QString& projGuid) override;
    void UnloadProjectComps(const QString& projGuid) override;
    void ReloadProjectComps(const QString& projGuid) override;

    // Queries
    IComp* GetComp(const QString& guid) override;
    void GetDescendantComps(const QString& guid, QList<IComp*>& out, const QString& type) override;
    void GetDescendantCompGuids(const QString& guid, QStringList& out, const QString& type) override;
    void GetDescendantCompsByInnerType(const QString& guid, QList<IComp*>& out, const QString& innerType) override;
    void GetChildComps(const QString& guid, QList<IComp*>& out) override;
    void GetChildCompGuids(const QString& guid, QStringList& out) override;
    void GetBoundBimCompGuids(const QString& projGuid, QStringList& out) override;
    void GetBoundBimComps(const QString& projGuid, QList<std::shared_ptr<IComp>>& out) override;
    void GetBimBindings(const QString& projGuid, QMap<QString, QString>& out) override;
    void GetBimProjIdMap(const QString& projGuid, QMap<QString, QStringList>& out) override;
    void GetCompsWithBimProjIds(const QString& projGuid, QList<std::shared_ptr<IComp>>& out) override;
    QStringList GetChildGuids(const QString& projGuid) override;
    QString GetOwnerProjGuid(const QString& compGuid) override;
    void GetCompsByType(const QString& guid, QMap<QString, QList<IComp*>>& out) override;
    void GetAllComps(const QString& guid, QList<IComp*>& out, const QString& type) override;
    void GetAllCompGuids(const QString& guid, QStringList& out, const QString& type) override;
    void ForEachOwnComp(const QString& guid, const std::function<void(IComp&)>& fn) override;
    QStringList CollectDescendantGuids(const QString& guid) override;
    void GetSubtreeGuids(const QString& compGuid, QStringList& out) override;
    void ForEachComp(const QString& compGuid, std::function<void(IComp*)> fn) override;
    void GetBimProjBox(const QString& compGuid, CZKIMBoundingBox& box) override;
    const QStringList& GetPendingCompGuids() override;
    void GetSubtreeBox(const QString& compGuid, CZKIMBoundingBox& box) override;
    void GetCompTransf(const QString& compGuid, CZKIMTransf& transf) override;

    // Creation of folders and primitive shapes
    IComp* CreatePolylineComp(const QString& projGuid, const QList<CZKIMPosition>& points, bool notify) override;
    IComp* CreateBoxComp(const QString& projGuid, const CZKIMVector& size, const CZKIMTransf& transf,
                         bool notify) override;
    IComp* CreatePlaneCompBySelectedPoint(const QString& projGuid, const QString& pickedCompGuid,
                                          const QPoint& screenPoint, bool notify) override;
    IComp* CreateSphereComp(const QString& projGuid, const CZKIMTransf& transf) override;
    IComp* CreateFolderComp(const QString& projGuid, bool notify) override;

    // Creation of model, BIM and copied components
    IComp* CreateFbxComp(const QString& projGuid, const QString& clusterGuid, const CZKIMTransf& transf,
                         bool notify) override;
    IComp* CreateMeshComp(const QString& projGuid, const QStringList& gltfFiles, const QString& name,
                          bool notify) override;
    IComp* ImportModelComp(const QString& projGuid, const QString& sourceFile, const QString& outFolder,
                           const CZKIMTransf& transf, bool notify) override;
    IComp* CreateSimplifyModeComp(const QString& projGuid, const QString& sourceProjGuid, bool notify) override;
    IComp* CreateBimModeComp(const QString& projGuid, const QString& bimProjGuid, bool notify) override;
    void ImportZkgDataComps(const QString& projGuid, const SZkgModelData* data, bool notify) override;
    QMap<QString, IComp*> CloneComps(const QStringList& guids, bool notify) override;
    IComp* CreatePendingFbxComp(const QString& projGuid, const QString& clusterGuid,
                                const CZKIMTransf& transf) override;

    // Terrain holes, cover and flatten regions, water surfaces
    QStringList CreateTerrainHoleComp(const QString& projGuid, const QString& regionGuid, const QString& wallImage,
                                      int kinds, bool haveWall) override;
    IComp* CreateCoverComp(const QString& projGuid, const QString& regionGuid, const float& height,
                           bool notify) override;
    IComp* CreateFlattenComp(const QString& projGuid, const QString& regionGuid, const float& height,
                             bool notify) override;
    IComp* CreateWaterMeshComp(const QString& projGuid, const QString& regionGuid, bool notify) override;
    void ApplyTilesBorders(const QString& projGuid, const QMap<QString, ZKSmartPyramid::SZKTLBorderInfo>& borders,
                           bool flatten) override;
    void SetTilesBorders(const QString& projGuid, const QStringList& borderGuids) override;
    void RemoveTerrainHoles(const QString& projGuid, const QStringList& holeGuids) override;
    void AddTerrainHoles(const QString& projGuid, const QMap<QString, STerrainHoleItem>& holes) override;

    // Deletion and recovery
    void DeleteComps(const QStringList& guids, bool notify) override;
    void WithdrawComps(const QStringList& guids, bool notify) override;
    void RecoverComps(const QStringList& guids, bool notify) override;
    void DeletePendingComps(const QStringList& guids) override;

    // Batch edits
    void SetCompsType(const QString& type, const QStringList& guids, bool notify) override;
    void SetCompsName(const QString& name, const QStringList& guids, bool notify) override;
    void SetCompsParam(const QString& key, const QString& value, const QStringList& guids, bool notify) override;
    void SetCompsColor(const QColor& color, const QStringList& guids) override;
    void ClearCompsColor(const QStringList& guids) override;
    void TransformComps(const QStringList& guids, const CZKIMTransf& delta, bool notifyBefore,
                        bool notifyAfter) override;
    void SetCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notifyBefore, bool notifyAfter) override;
    void ApplyCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notify) override;
    void ClearCompsSelection() override;
    void SetCompsSelected(const std::set<QString>& guids) override;
    // Told by a component whenever its selected flag is set; key is its registry key.
    void NoteCompSelected(IComp* comp, const QString& key, bool selected);

    void AddCompObserver(ICompObserver* observer, int priority) override;
    void RemoveCompObserver(ICompObserver* observer) override;
    QString LastError() const override;

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    // Keeps the reason of a failed creator and answers null.
    IComp* Refuse(const QString& reason);
    // The model database's reason for a component or project it did not give.
    IComp* RefuseByDb(ZKSmartDB::IZKDBProjMgr* dbMgr);
    static QString NotLoaded(const QString& projGuid);
    static QString NoComp(const QString& guid);

    // Wraps and registers under projGuid, replacing an entry of the same GUID.
    CNWComp* Register(const QString& projGuid, ZKSmartDB::IZKDBComp* dbComp);
    void NotifyAdded(const QString& projGuid, IComp* comp, bool notify);

    IComp* CreateFbxCompSilently(const QString& projGuid, const QString& clusterGuid, const CZKIMTransf& transf);
    void CloneTree(ZKSmartDB::IZKDBProjMgr* dbMgr, IComp* source, QMap<QString, IComp*>& copies);
    IComp* CreateBorderComp(const QString& projGuid, const QString& regionGuid, float height, bool flatten,
                            bool notify);
    // Children first, then the scene objects, then the component; a GUID met
    // again below itself (a cycle in stored data) is not followed.
    void DeleteCascade(const QString& guid, QStringList& deleted, QSet<QString>& open);
    // The component first, then its children.
    void RecoverCascade(ZKSmartDB::IZKDBProjMgr* dbMgr, const QString& guid, QStringList& recovered,
                        QSet<QString>& open);

    QStringList m_pendingCompGuids;
    CompRegistry m_registry;
    CompSelection m_selection;
    QString m_lastError;
    mutable std::recursive_mutex m_registryMutex;
};

}  // namespace UNIGINE
}  // namespace QORA
