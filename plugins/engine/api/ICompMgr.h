#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>

#include "core/db/base/IZKDBProj.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompObserver.h"

namespace QORA {
namespace UNIGINE {

// The registry name of the component manager.
inline const char* const kCompMgrName = "NWCOMP_MGR";

// One terrain hole to add to the providers of a project.
struct STerrainHoleItem {
    bool haveWall = false;
    // Image of the side walls; map-tile providers only.
    QString wallImage;
    ZKSmartPyramid::SZKTLHoleInfo holeInfo;
};

// Native model data built in memory, in the form the project's native import takes.
struct SZkgModelData {
    ZKSmartDB::ZkgCompList comps;
    ZKSmartDB::ZkgTextureMap textures;
};

// The components of the loaded projects and of the BIM projects bound to them.
// A "proj or BIM" GUID names a loaded project or one of its BIM projects.
// Raw IComp pointers stay valid until their project's components are unloaded
// or reloaded or the component is deleted. Operations changing several
// components send one notification for the whole call.
class ICompMgr {
public:
    // Wraps every component of a loaded project and of its BIM projects.
    virtual void LoadProjectComps(const QString& projGuid) = 0;
    virtual void UnloadProjectComps(const QString& projGuid) = 0;
    virtual void ReloadProjectComps(const QString& projGuid) = 0;

    virtual IComp* GetComp(const QString& guid) = 0;
    // Root components (ungrouped or group heads) of the GUID's own components.
    virtual void GetDescendantComps(const QString& guid, QList<IComp*>& out, const QString& type) = 0;
    virtual void GetDescendantCompGuids(const QString& guid, QStringList& out, const QString& type) = 0;
    virtual void GetDescendantCompsByInnerType(const QString& guid, QList<IComp*>& out,
                                               const QString& innerType) = 0;
    // The components of the GUID's BIM projects (or of the BIM project itself).
    virtual void GetChildComps(const QString& guid, QList<IComp*>& out) = 0;
    virtual void GetChildCompGuids(const QString& guid, QStringList& out) = 0;
    virtual void GetBoundBimCompGuids(const QString& projGuid, QStringList& out) = 0;
    virtual void GetBoundBimComps(const QString& projGuid, QList<std::shared_ptr<IComp>>& out) = 0;
    // BIM-mode component GUID -> the BIM project GUID it binds.
    virtual void GetBimBindings(const QString& projGuid, QMap<QString, QString>& out) = 0;
    virtual void GetBimProjIdMap(const QString& projGuid, QMap<QString, QStringList>& out) = 0;
    virtual void GetCompsWithBimProjIds(const QString& projGuid, QList<std::shared_ptr<IComp>>& out) = 0;
    // The BIM projects attached to a loaded project, in loading order.
    virtual QStringList GetChildGuids(const QString& projGuid) = 0;
    // The loaded project a BIM project's component belongs to; empty otherwise.
    virtual QString GetOwnerProjGuid(const QString& compGuid) = 0;
    virtual void GetCompsByType(const QString& guid, QMap<QString, QList<IComp*>>& out) = 0;
    // Every own component of the GUID, of the type when it is not empty.
    virtual void GetAllComps(const QString& guid, QList<IComp*>& out, const QString& type) = 0;
    virtual void GetAllCompGuids(const QString& guid, QStringList& out, const QString& type) = 0;
    // Calls fn with every own component of the GUID under the registry lock, so
    // that no other thread frees one meanwhile: the form for readers on a
    // worker thread. fn must not wait for a thread that uses the manager.
    virtual void ForEachOwnComp(const QString& guid, const std::function<void(IComp&)>& fn) = 0;
    // The distinct non-empty types of the GUID's own components.
    virtual QStringList CollectDescendantGuids(const QString& guid) = 0;
    // The drawn components of the component's group.
    virtual void GetSubtreeGuids(const QString& compGuid, QStringList& out) = 0;
    // Calls fn for the group head and its children tree, or the component alone.
    virtual void ForEachComp(const QString& compGuid, std::function<void(IComp*)> fn) = 0;

    virtual IComp* CreateFbxComp(const QString& projGuid, const QString& clusterGuid, const CZKIMTransf& transf,
                                 bool notify) = 0;
    virtual IComp* CreatePolylineComp(const QString& projGuid, const QList<CZKIMPosition>& points, bool notify) = 0;
    virtual IComp* CreateBoxComp(const QString& projGuid, const CZKIMVector& size, const CZKIMTransf& transf,
                                 bool notify) = 0;
    // One hole component per provider that took the hole; kinds: 1 map and terrain tiles, 4 3D Tiles.
    virtual QStringList CreateTerrainHoleComp(const QString& projGuid, const QString& regionGuid,
                                              const QString& wallImage, int kinds, bool haveWall) = 0;
    virtual IComp* CreatePlaneCompBySelectedPoint(const QString& projGuid, const QString& pickedCompGuid,
                                                  const QPoint& screenPoint, bool notify) = 0;
    virtual IComp* CreateSphereComp(const QString& projGuid, const CZKIMTransf& transf) = 0;
    virtual IComp* CreateCoverComp(const QString& projGuid, const QString& regionGuid, const float& height,
                                   bool notify) = 0;
    virtual IComp* CreateFlattenComp(const QString& projGuid, const QString& regionGuid, const float& height,
                                     bool notify) = 0;
    virtual void ApplyTilesBorders(const QString& projGuid, const QMap<QString, ZKSmartPyramid::SZKTLBorderInfo>& borders,
                                   bool flatten) = 0;
    virtual void SetTilesBorders(const QString& projGuid, const QStringList& borderGuids) = 0;
    virtual void RemoveTerrainHoles(const QString& projGuid, const QStringList& holeGuids) = 0;
    virtual void AddTerrainHoles(const QString& projGuid, const QMap<QString, STerrainHoleItem>& holes) = 0;
    virtual IComp* CreateMeshComp(const QString& projGuid, const QStringList& gltfFiles, const QString& name,
                                  bool notify) = 0;
    virtual IComp* ImportModelComp(const QString& projGuid, const QString& sourceFile, const QString& outFolder,
                                   const CZKIMTransf& transf, bool notify) = 0;
    virtual IComp* CreateSimplifyModeComp(const QString& projGuid, const QString& sourceProjGuid, bool notify) = 0;
    virtual IComp* CreateFolderComp(const QString& projGuid, bool notify) = 0;
    virtual IComp* CreateBimModeComp(const QString& projGuid, const QString& bimProjGuid, bool notify) = 0;
    virtual IComp* CreateWaterMeshComp(const QString& projGuid, const QString& regionGuid, bool notify) = 0;
    virtual void ImportZkgDataComps(const QString& projGuid, const SZkgModelData* data, bool notify) = 0;
    // Source GUID -> its copy, for the sources and their children trees.
    virtual QMap<QString, IComp*> CloneComps(const QStringList& guids, bool notify) = 0;
    // Delete with children and scene objects; recoverable.
    virtual void DeleteComps(const QStringList& guids, bool notify) = 0;
    virtual void WithdrawComps(const QStringList& guids, bool notify) = 0;
    virtual void RecoverComps(const QStringList& guids, bool notify) = 0;
    virtual void GetBimProjBox(const QString& compGuid, CZKIMBoundingBox& box) = 0;
    virtual const QStringList& GetPendingCompGuids() = 0;
    virtual IComp* CreatePendingFbxComp(const QString& projGuid, const QString& clusterGuid,
                                        const CZKIMTransf& transf) = 0;
    virtual void DeletePendingComps(const QStringList& guids) = 0;
    virtual void SetCompsType(const QString& type, const QStringList& guids, bool notify) = 0;
    virtual void SetCompsName(const QString& name, const QStringList& guids, bool notify) = 0;
    virtual void SetCompsParam(const QString& key, const QString& value, const QStringList& guids, bool notify) = 0;
    virtual void SetCompsColor(const QColor& color, const QStringList& guids) = 0;
    virtual void ClearCompsColor(const QStringList& guids) = 0;
    // Grows box; it is not reset first.
    virtual void GetSubtreeBox(const QString& compGuid, CZKIMBoundingBox& box) = 0;
    virtual void GetCompTransf(const QString& compGuid, CZKIMTransf& transf) = 0;
    virtual void TransformComps(const QStringList& guids, const CZKIMTransf& delta, bool notifyBefore,
                                bool notifyAfter) = 0;
    virtual void SetCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notifyBefore, bool notifyAfter) = 0;
    virtual void ApplyCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notify) = 0;
    virtual void ClearCompsSelection() = 0;
    virtual void SetCompsSelected(const std::set<QString>& guids) = 0;
    // Lower priorities are notified first; an attached observer keeps its first priority.
    virtual void AddCompObserver(ICompObserver* observer, int priority) = 0;
    virtual void RemoveCompObserver(ICompObserver* observer) = 0;
    // Why the last creator that failed answered null (or no hole components):
    // "project <guid> is not loaded", "no component <guid>", the model
    // database's reason, ... A later success leaves it as it was.
    virtual QString LastError() const = 0;
    virtual ~ICompMgr() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
