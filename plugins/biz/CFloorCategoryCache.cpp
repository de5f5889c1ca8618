/*
 * Sorts the components of models into trees of floor, specialty, main type and sub type, and
 * answers queries on them. StartJob fills m_modelTrees in a background task, from one cache file
 * per model or from the components themselves. GetFloorTreeItems merges these trees under custom
 * floor names, while the queries for components read the files again, as the trees in memory may
 * lack the component lists. m_lock guards m_modelTrees and m_bimModels; m_computeLock lets one job
 * at a time work out trees.
 */
#include "plugins/biz/CFloorCategoryCache.h"

#include <QDir>
#include <QFile>
#include <QStandardItem>

#include <algorithm>
#include <memory>

#include "framework/kernel/ProjectTasks.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IBimInfoHelper.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace BIZHUB {
namespace FLOORINFO {

using QORA::UNIGINE::IComp;

namespace {

constexpr int kNameRole = Qt::UserRole + 1;
const QString kNameKey = QStringLiteral("name");

// The models with floors of the BIM projects attached to the project.
QStringList LevelModelsOf(const QString& projGuid) {
    QStringList models;
    auto* projectMgr = FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    if (projectMgr) projectMgr->GetProjectRecord(record, projGuid, false);
    if (!record) return models;
    QList<ZKSmartDB::IZKDBProj*> bimProjects;
    record->GetBimProjects(bimProjects);
    for (ZKSmartDB::IZKDBProj* bim : bimProjects)
        if (bim->HasLevelInfoMap()) models.append(QString::fromStdWString(bim->GetGuid().GetText()));
    return models;
}

IFloorInfoMgr* FloorInfoMgr() {
    return FindMgr<IFloorInfoMgr>(kFloorInfoMgrName);
}

// Without a floor manager the real floor name stands in for the custom one.
QString CustomFloorOf(const QString& modelGuid, const QString& realFloor) {
    IFloorInfoMgr* floors = FloorInfoMgr();
    return floors ? floors->GetFloorInfoByRealFloor({modelGuid, realFloor}).floorName : realFloor;
}

QStandardItem* NamedItem(const QString& name) {
    auto* item = new QStandardItem;
    item->setData(QVariantMap{{kNameKey, name}}, kNameRole);
    return item;
}

QString ItemName(const QStandardItem* item) {
    return item->data(kNameRole).toMap().value(kNameKey).toString();
}

IBimInfoHelper* FindBimInfoHelper() {
    auto* proxy = FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
    return proxy ? proxy->GetBimInfoHelper() : nullptr;
}

// Ascending rank of (kind of the specialty, level, name); -1 without the helper.
void SortByRank(QList<QStandardItem*>& items, const std::function<int(const QString&)>& kindOf, int level) {
    IBimInfoHelper* helper = FindBimInfoHelper();
    const auto rank = [&](const QStandardItem* item) {
        return helper ? helper->GetSortIndex(kindOf(ItemName(item)), level, ItemName(item)) : -1;
    };
    // Items of equal rank may come out in any order, as std::sort is not stable.
    std::sort(items.begin(), items.end(), [&](const QStandardItem* a, const QStandardItem* b) { return rank(a) < rank(b); });
}

int KindOf(const QString& specialty) {
    IBimInfoHelper* helper = FindBimInfoHelper();
    return helper ? helper->GetDisciplineKind(specialty) : 0;
}

// The specialty items of a floor with their main and sub types, each level sorted.
QList<QStandardItem*> SpecialtyItems(const SpecialtyMap& specialties) {
    QList<QStandardItem*> items;
    for (auto specialty = specialties.constBegin(); specialty != specialties.constEnd(); ++specialty) {
        const int kind = KindOf(specialty.key());
        // Main and sub types are ranked under the kind of their specialty, so the item's own name
        // is ignored here. The specialties themselves are sorted with KindOf, which does use the
        // name.
        const auto ofSpecialty = [kind](const QString&) { return kind; };
        QList<QStandardItem*> mainItems;
        for (auto main = specialty->constBegin(); main != specialty->constEnd(); ++main) {
            QList<QStandardItem*> subItems;
            // Only the keys are used, so a tree without component lists serves as well.
            for (auto sub = main->constBegin(); sub != main->constEnd(); ++sub) subItems.append(NamedItem(sub.key()));
            SortByRank(subItems, ofSpecialty, 2);
            mainItems.append(NamedItem(main.key()));
            // insertRows makes the parent item the owner of its children. They are sorted before
            // this, while they are still a plain list.
            mainItems.last()->insertRows(0, subItems);
        }
        SortByRank(mainItems, ofSpecialty, 1);
        items.append(NamedItem(specialty.key()));
        items.last()->insertRows(0, mainItems);
    }
    SortByRank(items, KindOf, 0);
    return items;
}

}  // namespace

// A tool name matches in any case and comes back as it was written, so "Revit" stays "Revit". The
// installation trades fall together, so "电气" gives "安装", and "场布预算" gives "场布". A specialty that
// is not listed gives an empty string.
QString DisciplineGroup(const QString& specialty) {
    if (specialty == QStringLiteral("土建") || specialty == QStringLiteral("钢筋")) return specialty;
    for (const char* tool : {"revit", "tekla", "civil3D", "bentley", "rhino", "ifc"})
        if (specialty.compare(QLatin1String(tool), Qt::CaseInsensitive) == 0) return specialty;
    static const QStringList install{QStringLiteral("安装"), QStringLiteral("给排水"), QStringLiteral("电气"),
                                     QStringLiteral("暖通"), QStringLiteral("消防"), QStringLiteral("弱电")};
    if (install.contains(specialty)) return QStringLiteral("安装");
    if (specialty == QStringLiteral("场布预算") || specialty == QStringLiteral("场布")) return QStringLiteral("场布");
    return QString();
}

CFloorCategoryCache::CFloorCategoryCache(const QString& folder) : m_folder(folder) {
    // mkdir creates one level only, so the parent folder has to exist.
    QDir().mkdir(m_folder);
}

CFloorCategoryCache::~CFloorCategoryCache() {
    // The tasks use the members of this object, so they must have stopped before it goes.
    for (std::uint64_t job : m_jobs) QORA::ProjectTasks::getInstance()->cancelAndWait(job);
}

// Reads the cache file only; a missing file gives an empty tree, where ModelTree would compute
// one.
CategoryTree CFloorCategoryCache::ReadTree(const QString& modelGuid, bool withComps) {
    QFile file(CacheFilePath(m_folder, modelGuid));
    CategoryTree tree;
    if (file.open(QIODevice::ReadOnly)) ReadCategoryTree(file.readAll(), withComps, tree);
    return tree;
}

CategoryTree CFloorCategoryCache::ComputeTree(const QString& modelGuid) {
    CategoryTree tree;
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    // Returning before the file is opened keeps an existing cache from being overwritten with an
    // empty tree.
    if (!compMgr || modelGuid.isEmpty()) return tree;
    // Read under the manager's lock: the window's thread may delete components meanwhile.
    compMgr->ForEachOwnComp(modelGuid, [&tree](IComp& comp) {
        // The [] operators create the levels still missing, so the first component of a floor also
        // creates the floor.
        tree[comp.GetFloor()][comp.GetSpecialty()][comp.GetMainType()][comp.GetSubType()].append(comp.GetGuid());
    });
    QFile file(CacheFilePath(m_folder, modelGuid));
    // If the file cannot be opened, the caller still gets the tree.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(WriteCategoryTree(tree));
    return tree;
}

CategoryTree CFloorCategoryCache::ModelTree(const QString& modelGuid) {
    QFile file(CacheFilePath(m_folder, modelGuid));
    CategoryTree tree;
    // A file that opens but cannot be parsed is treated like a missing one and the tree is
    // computed anew. One that parses is used without a look at the model's present components.
    if (file.open(QIODevice::ReadOnly) && ReadCategoryTree(file.readAll(), false, tree)) return tree;
    return ComputeTree(modelGuid);
}

void CFloorCategoryCache::StartJob(const QMap<QString, QStringList>& bimModels, const QStringList& models, bool reset,
                                   const Done& done) {
    // Set before the completion can run: both are on this thread.
    auto job = std::make_shared<std::uint64_t>(0);
    *job = QORA::ProjectTasks::getInstance()->start(
        MainProjectGuid(), &m_jobReceiver,
        [this, bimModels, models, reset](QORA::TaskControl& control) {
            QStringList all;
            for (const QStringList& bimModelList : bimModels) all.append(bimModelList);
            all.append(models);
            // Collected in a local map without m_lock, so that readers are not held up while files
            // are read and components walked.
            QMap<QString, CategoryTree> trees;
            {
                std::lock_guard<std::mutex> computing(m_computeLock);
                for (const QString& model : all) {
                    // Checked before each model. A cancelled job leaves here and has not changed
                    // the shared maps.
                    if (control.isCancelled()) return QORA::TaskResult::failure(QString());
                    trees[model] = ModelTree(model);
                }
            }
            std::lock_guard<std::mutex> lock(m_lock);
            // Cleared only now that the new trees are ready, and under the same lock that stores
            // them, so readers see either the old state or the new one.
            if (reset) {
                m_modelTrees.clear();
                m_bimModels.clear();
            }
            for (auto bim = bimModels.constBegin(); bim != bimModels.constEnd(); ++bim)
                m_bimModels[bim.key()].append(*bim);
            for (auto tree = trees.constBegin(); tree != trees.constEnd(); ++tree) m_modelTrees[tree.key()] = *tree;
            return QORA::TaskResult::success();
        },
        [this, done, job](const QORA::TaskResult&) {
            // The id is known only once start has returned, after this function was made, hence
            // the shared value. The result is not looked at, so done does not learn whether the
            // job succeeded.
            m_jobs.removeAll(*job);
            if (done) done();
        });
    m_jobs.append(*job);
}

void CFloorCategoryCache::RebuildAll(const Done& done) {
    QMap<QString, QStringList> bimModels;
    auto* proxy = FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
    // The model lists are gathered here, before the task starts. A project without floor models
    // still gets an entry, with an empty list.
    if (proxy)
        for (const QString& bound : proxy->GetCurBoundProjects()) bimModels[bound] = LevelModelsOf(bound);
    StartJob(bimModels, {}, true, done);
}

void CFloorCategoryCache::AddBimProject(const QString& bimProjGuid, const Done& done) {
    auto* projectMgr = FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    if (projectMgr) projectMgr->GetProjectRecord(record, bimProjGuid, false);
    if (!record) return;
    QStringList models;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Stored ahead of the trees, so FindBimProjectOfModel can answer for these models while
        // the job still runs. AddModels therefore passes no BIM projects on, or the models would
        // be listed twice.
        m_bimModels[bimProjGuid].append(LevelModelsOf(bimProjGuid));
        models = m_bimModels[bimProjGuid];
    }
    AddModels(models, done);
}

void CFloorCategoryCache::AddModels(const QStringList& modelGuids, const Done& done) {
    StartJob({}, modelGuids, false, done);
}

void CFloorCategoryCache::ReplaceModel(const QString& oldGuid, const QString& newGuid, const Done& done) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The old tree goes at once and the new one comes with the job, so in between neither
        // model shows up in the floor tree.
        m_modelTrees.remove(oldGuid);
    }
    AddModels({newGuid}, done);
}

void CFloorCategoryCache::RemoveBimProject(const QString& bimProjGuid, const Done& done) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // value returns an empty list for an unknown project, where [] would add an entry.
        for (const QString& model : m_bimModels.value(bimProjGuid)) m_modelTrees.remove(model);
        m_bimModels.remove(bimProjGuid);
    }
    // Called after the lock is released, because done may call a method here that takes m_lock,
    // and a std::mutex must not be locked twice by one thread.
    if (done) done();
}

void CFloorCategoryCache::RemoveModel(const QString& modelGuid, const Done& done) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_modelTrees.remove(modelGuid);
    }
    if (done) done();
}

// Empties the memory only; the cache files stay and ModelTree can read them again.
void CFloorCategoryCache::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_modelTrees.clear();
    m_bimModels.clear();
}

void CFloorCategoryCache::GetFloorTreeItems(QList<QStandardItem*>& out) {
    QMap<QString, SpecialtyMap> merged;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto model = m_modelTrees.constBegin(); model != m_modelTrees.constEnd(); ++model)
            for (auto floor = model->constBegin(); floor != model->constEnd(); ++floor) {
                // Floors that share a custom name fall together, also across models: "1F" of one
                // model and "F1" of another, both mapped to "Level 1", fill one entry.
                SpecialtyMap& target = merged[CustomFloorOf(model.key(), floor.key())];
                // The innermost [] only creates an empty entry, since the tree items need the
                // names and not the components.
                for (auto specialty = floor->constBegin(); specialty != floor->constEnd(); ++specialty)
                    for (auto main = specialty->constBegin(); main != specialty->constEnd(); ++main)
                        for (auto sub = main->constBegin(); sub != main->constEnd(); ++sub)
                            target[specialty.key()][main.key()][sub.key()];
            }
    }
    IFloorInfoMgr* floors = FloorInfoMgr();
    if (!floors) return;
    // The floor manager decides which floors appear and in what order. One without components gets
    // an item with no children, and a merged floor it does not list is left out.
    for (const TCustomFloorName& floor : floors->GetAllFloorInfo()) {
        QStandardItem* item = NamedItem(floor.floorName);
        item->insertRows(0, SpecialtyItems(merged.value(floor.floorName)));
        out.append(item);
    }
}

void CFloorCategoryCache::GetCategoryComps(const TFloorCategoryPath& path, QStringList& out) {
    IFloorInfoMgr* floors = FloorInfoMgr();
    if (!floors) return;
    // Goes the opposite way to GetFloorTreeItems: from the custom floor name to the models behind
    // it and to the real floors of each.
    const TCustomFloorName floor = floors->GetFloorInfoByAliasFloor(path.floorName);
    for (auto model = floor.mapping.constBegin(); model != floor.mapping.constEnd(); ++model) {
        const CategoryTree tree = ReadTree(model.key(), true);
        for (const QString& real : *model) {
            // A model may lack any part of the path, so each level is searched and a missing one
            // only skips this floor.
            const auto specialties = tree.constFind(real);
            if (specialties == tree.constEnd()) continue;
            const auto mains = specialties->constFind(path.specialty);
            if (mains == specialties->constEnd()) continue;
            const auto subs = mains->constFind(path.mainType);
            if (subs == mains->constEnd()) continue;
            const auto comps = subs->constFind(path.subType);
            if (comps != subs->constEnd()) out.append(*comps);
        }
    }
}

void CFloorCategoryCache::GetFloorsComps(const QStringList& floorNames, QStringList& out) {
    QStringList models;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied so that the files below are read without the lock.
        models = m_modelTrees.keys();
    }
    for (const QString& model : models) {
        const CategoryTree tree = ReadTree(model, true);
        for (auto floor = tree.constBegin(); floor != tree.constEnd(); ++floor) {
            // Compared with the floor names stored in the trees, which are the real ones;
            // GetCategoryComps takes a custom name instead.
            if (!floorNames.contains(floor.key())) continue;
            for (const MainTypeMap& mains : *floor)
                for (const SubTypeMap& subs : mains)
                    for (const QStringList& comps : subs) out.append(comps);
        }
    }
}

// Needs a component that is not null.
TCompFloorInfo CFloorCategoryCache::MakeCompFloorInfo(IComp* comp) {
    TCompFloorInfo info;
    info.guid = comp->GetGuid();
    info.projectGuid = comp->GetProjectGuid();
    // The component's project GUID serves as the model GUID here and for the custom floor. The
    // result is empty when no BIM project lists the model.
    info.bimProject = FindBimProjectOfModel(info.projectGuid);
    info.bimId = comp->GetBimId();
    info.specialty = comp->GetSpecialty();
    info.disciplineGroup = DisciplineGroup(info.specialty);
    info.realFloor = comp->GetFloor();
    info.customFloor = CustomFloorOf(info.projectGuid, info.realFloor);
    info.mainType = comp->GetMainType();
    info.subType = comp->GetSubType();
    info.name = comp->GetName();
    return info;
}

QString CFloorCategoryCache::FindBimProjectOfModel(const QString& modelGuid) {
    // The lock is taken here, so a caller must not hold m_lock already.
    std::lock_guard<std::mutex> lock(m_lock);
    if (modelGuid.isEmpty()) return QString();
    // If several BIM projects list the model, the first in key order wins.
    for (auto bim = m_bimModels.constBegin(); bim != m_bimModels.constEnd(); ++bim)
        if (bim->contains(modelGuid)) return bim.key();
    return QString();
}

}  // namespace FLOORINFO
}  // namespace BIZHUB
