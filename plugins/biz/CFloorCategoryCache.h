#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>

#include "plugins/biz/FloorCacheFile.h"
#include "plugins/biz/IFloorInfoMgr.h"

class QStandardItem;

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace BIZHUB {
namespace FLOORINFO {

// Per model of the bound BIM projects with floors, which categories stand on
// which real floor, computed from the components in tasks of the main project
// and cached in a JSON file per model under "floorConfigPath" beside the
// program; the floor tree the editor shows is built on top. A cache file that
// cannot be read as one is computed afresh. A task cancelled (the project
// closed) stops between models and changes nothing.
class CFloorCategoryCache {
public:
    using Done = std::function<void()>;

    // The folder; made when it is missing.
    explicit CFloorCategoryCache(const QString& folder);
    // Cancels the running jobs and waits for them; their completions are dropped.
    ~CFloorCategoryCache();

    void RebuildAll(const Done& done);
    void AddBimProject(const QString& bimProjGuid, const Done& done);
    void AddModels(const QStringList& modelGuids, const Done& done);
    void ReplaceModel(const QString& oldGuid, const QString& newGuid, const Done& done);
    // done is called before the return.
    void RemoveBimProject(const QString& bimProjGuid, const Done& done);
    void RemoveModel(const QString& modelGuid, const Done& done);
    void Clear();

    void GetFloorTreeItems(QList<QStandardItem*>& out);
    void GetCategoryComps(const TFloorCategoryPath& path, QStringList& out);
    void GetFloorsComps(const QStringList& floorNames, QStringList& out);
    TCompFloorInfo MakeCompFloorInfo(QORA::UNIGINE::IComp* comp);
    QString FindBimProjectOfModel(const QString& modelGuid);

    const QString& Folder() const { return m_folder; }

private:
    // Read from its file without GUIDs, or computed (and written) with them.
    CategoryTree ModelTree(const QString& modelGuid);
    CategoryTree ComputeTree(const QString& modelGuid);
    CategoryTree ReadTree(const QString& modelGuid, bool withComps);
    // Runs the trees of the models in a job; their lists go under the BIM projects first.
    void StartJob(const QMap<QString, QStringList>& bimModels, const QStringList& models, bool reset, const Done& done);

    QString m_folder;
    QMap<QString, CategoryTree> m_modelTrees;
    QMap<QString, QStringList> m_bimModels;
    std::mutex m_lock;
    // Serializes the jobs' reading of components and cache files. A job holds
    // it without m_lock: the component manager notifies under its own lock,
    // and the handlers take m_lock, so a job must not hold m_lock while it
    // asks the component manager.
    std::mutex m_computeLock;
    QList<std::uint64_t> m_jobs;
    // The receiver of the jobs' completions, gone with the cache.
    QObject m_jobReceiver;
};

// "安装" for the MEP disciplines, "场布" for site layout, the name itself for
// civil, reinforcement and the source applications, "" otherwise.
QString DisciplineGroup(const QString& specialty);

}  // namespace FLOORINFO
}  // namespace BIZHUB
