/*
 * Keeps the palette of things that can be placed in the scene: two fixed rows for water and masks,
 * followed by the model templates of the current project, each with a count of its placed
 * components. Templates are database clusters carrying a mark, and the rows are rebuilt from them
 * by updateSceneModel. Added or cloned components lead to a recount, while removals, withdrawals
 * and recoveries lead to a full rebuild. Placing goes to the flatten tool for the fixed rows and
 * to a command job for templates.
 */
#include "plugins/editor/core/CSceneModel.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/model/CZKDBModCluster.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CFlattenController.h"
#include "plugins/editor/core/CModelData.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace Terrix {

namespace {

using ZKSmartDB::CZKDBMod;

const wchar_t* const kTemplateKey = L"pa_fbxType";
const char* const kTemplateMark = "FBX_IMPTemplate";
const wchar_t* const kTemplateNameKey = L"Param_Name";
const char* const kPlacingJob = "Create3DModelJob";
const char* const kMaskInnerType = "Type_CoverComp";

QORA::UNIGINE::ICompMgr* SceneComps() {
    return BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

QORA::UNIGINE::IUnigineProjectMgr* UnigineProjects() {
    return BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

// The top of the proxy's stack with its database project; both null without one.
struct PaletteProject {
    QString guid;
    ZKSmartDB::IZKDBProj* project = nullptr;
};

PaletteProject CurrentPaletteProject() {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel record = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBProj* project = record ? record->GetProject() : nullptr;
    // A record without a database project counts as no project at all, so callers need to test
    // only the project pointer before they use the guid.
    return project ? PaletteProject{record->GetGuid(), project} : PaletteProject();
}

CZKDBMod* TemplateObject(const QString& guid) {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    return projects ? projects->GetMod(QORA::UNIGINE::GuidOf(guid)) : nullptr;
}

// Exactly the mark: a value that only starts with it is no template.
bool IsModelTemplate(const CZKDBMod& mod) {
    return mod.GetType() == ZKSmartDB::ModType::kCluster &&
           mod.GetValue(kTemplateKey) == QString::fromLatin1(kTemplateMark).toStdWString();
}

// The template's components but the previews of a placement in progress.
int TemplateCount(const CZKDBMod& mod) {
    // Components of a placement still under way already belong to the template's set. With three
    // components in the set and one of them pending, the count is 2.
    QORA::UNIGINE::ICompMgr* comps = SceneComps();
    const QStringList previews = comps ? comps->GetPendingCompGuids() : QStringList();
    int count = 0;
    for (const ZKSmartFormat::SZKFTGuid& guid : mod.GetCompGuidSet())
        if (!previews.contains(QString::fromStdWString(guid.GetText()))) ++count;
    return count;
}

void StartPlacingJob(const QString& uid) {
    QORA::GetFramework()->GetCommandMgr()->StartJob(QString::fromLatin1(kPlacingJob), QVariant(uid), true);
}

// The flatten tool, when the mode has one.
CFlattenController* FlattenTool() {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<CFlattenController>() : nullptr;
}

}  // namespace

CSceneModel::CSceneModel() {
    // Creates the two fixed rows right away, since countWater and countMasks write to rows 0 and 1
    // without checking the size.
    resetEntries();
}

CSceneModel::~CSceneModel() {
    // Before Init has found a manager nothing was registered, so there is nothing to take back.
    if (!m_observing) return;
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = UnigineProjects()) projects->RemoveProjectObserver(this);
    if (QORA::UNIGINE::ICompMgr* comps = SceneComps()) comps->RemoveCompObserver(this);
}

QList<QObject*> CSceneModel::models() const {
    return QList<QObject*>(m_models.begin(), m_models.end());
}

void CSceneModel::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("sceneModel"), this);
}

void CSceneModel::Init() {
    QORA::UNIGINE::IUnigineProjectMgr* projects = UnigineProjects();
    QORA::UNIGINE::ICompMgr* comps = SceneComps();
    if (projects) projects->AddProjectObserver(this);
    if (comps) comps->AddCompObserver(this, 5);
    // One manager found is enough to set this; the destructor looks both up again and skips one
    // that is null.
    m_observing = projects || comps;
}

void CSceneModel::resetEntries() {
    // QML may still hold the old entries until it has heard modelChanged.
    for (CModelData* entry : m_models) entry->deleteLater();
    m_models.clear();
    const auto fixed = [this](const QString& name, const char* icon) {
        auto* entry = new CModelData(this);
        entry->setName(name);
        entry->setIcon(QString::fromLatin1(icon));
        m_models.push_back(entry);
    };
    // The order of these two is fixed: countWater writes to row 0, countMasks to row 1, and
    // createComp chooses the tool by the same numbers. Templates therefore start at row 2.
    fixed(QStringLiteral("水体"), "qrc:/EditorAddin/qmls/images1/SceneModel/water.png");
    fixed(QStringLiteral("掩膜"), "qrc:/EditorAddin/qmls/images1/SceneModel/mask.png");
}

CModelData* CSceneModel::templateEntry(CZKDBMod& mod) {
    auto* entry = new CModelData(this);
    entry->setName(QString::fromStdWString(mod.GetValue(kTemplateNameKey)));
    entry->setFile(QString::fromStdWString(mod.GetPath()));
    if (auto* cluster = dynamic_cast<ZKSmartDB::CZKDBModCluster*>(&mod)) {
        const QString preview = QString::fromStdWString(cluster->GetLocalPreviewImagePath());
        // The path is made absolute first, because a relative one would give a URL without a
        // rooted path, which QML could not resolve to the image.
        if (!preview.isEmpty()) entry->setIcon(QUrl::fromLocalFile(QFileInfo(preview).absoluteFilePath()).toString());
    }
    entry->setUid(QString::fromStdWString(mod.GetGuid().GetText()));
    entry->setRefCount(TemplateCount(mod));
    return entry;
}

// Imports a model file into the current project as a template and appends its row without
// rebuilding the others. An empty uid, or one with no object behind it, adds no row, but control
// still reaches the closing signal, so the busy dialog does not stay open.
void CSceneModel::importModel(QString file, QString name) {
    const PaletteProject current = CurrentPaletteProject();
    if (!current.project) return;
    CEditorContextMgr* context = FindEditorContext();
    if (context) emit context->sigOpenBusyDialog(0);
    QORA::UNIGINE::IUnigineProjectMgr* projects = UnigineProjects();
    const QString uid = projects ? projects->ImportFbxModel(current.guid, file, QString::fromLatin1(kTemplateMark)) : QString();
    if (CZKDBMod* mod = uid.isEmpty() ? nullptr : TemplateObject(uid)) {
        // Written before the row is made, because templateEntry reads the name back from the
        // object.
        mod->SetValue(kTemplateNameKey, name.toStdWString());
        m_models.push_back(templateEntry(*mod));
        emit modelChanged();
    }
    if (context) emit context->sigCloseBusyDialog(0);
}

// Rebuilds all rows from the database. Without a current project or a project manager it returns
// before the reset, so the rows stay as they were.
void CSceneModel::updateSceneModel() {
    const PaletteProject current = CurrentPaletteProject();
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    if (!current.project || !projects) return;
    std::vector<CZKDBMod*> clusters;
    projects->GetModAry(current.project, clusters, ZKSmartDB::ModType::kCluster);
    resetEntries();
    // The type alone also matches clusters that are not templates, so each one is checked for the
    // mark.
    for (CZKDBMod* mod : clusters)
        if (mod && IsModelTemplate(*mod)) m_models.push_back(templateEntry(*mod));
    // The reset made new fixed rows without counts, so both have to be counted again before QML is
    // told.
    countWater();
    countMasks();
    emit modelChanged();
}

// Recounts only the templates that this component refers to, in the rows already listed; no row is
// added or removed. The count is read from the template itself and not stepped up or down, so
// calling this twice for one component does no harm.
void CSceneModel::updateSceneModelWithComID(QString compID) {
    QORA::UNIGINE::ICompMgr* comps = SceneComps();
    QORA::UNIGINE::IComp* comp = comps ? comps->GetComp(compID) : nullptr;
    if (!CurrentPaletteProject().project || !comp) return;
    for (const QString& uid : comp->GetAssGuids()) {
        CZKDBMod* mod = TemplateObject(uid);
        if (!mod || !IsModelTemplate(*mod)) continue;
        const double count = TemplateCount(*mod);
        // Starts at 2 to pass over the water and mask rows, which stand for no template.
        for (std::size_t i = 2; i < m_models.size(); ++i) {
            if (m_models[i]->uid() != uid || m_models[i]->refCount() == count) continue;
            m_models[i]->setRefCount(count);
            break;
        }
    }
}

void CSceneModel::remove(int index) {
    if (!isTemplateIndex(index)) return;
    CModelData* entry = m_models[index];
    CZKDBMod* mod = CurrentPaletteProject().project ? TemplateObject(entry->uid()) : nullptr;
    // The template is unlisted, not deleted: with the mark blanked, IsModelTemplate fails and the
    // next rebuild leaves it out, while this method leaves the database object and its components
    // in place.
    if (mod) mod->SetValue(kTemplateKey, std::wstring());
    m_models.erase(m_models.begin() + index);
    entry->deleteLater();
}

void CSceneModel::countWater() {
    const PaletteProject current = CurrentPaletteProject();
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    if (!current.project || !projects) return;
    std::vector<CZKDBMod*> waters;
    projects->GetModAry(current.project, waters, ZKSmartDB::ModType::kWaterMesh);
    std::size_t count = 0;
    // Adds up the components of every water mesh, so two meshes with 3 and 1 components show 4.
    for (CZKDBMod* water : waters)
        if (water) count += water->GetCompGuidSet().size();
    m_models[0]->setRefCount(double(count));
}

void CSceneModel::countMasks() {
    const PaletteProject current = CurrentPaletteProject();
    QORA::UNIGINE::ICompMgr* comps = SceneComps();
    if (!current.project || !comps) return;
    QList<QORA::UNIGINE::IComp*> masks;
    // Masks are counted as components below the project and not through database objects, which is
    // why this needs the component manager and the project's guid.
    comps->GetDescendantCompsByInnerType(current.guid, masks, QString::fromLatin1(kMaskInnerType));
    m_models[1]->setRefCount(masks.size());
}

void CSceneModel::startPlacing(const QString& uid) {
    if (uid.isEmpty()) return;
    // Finds the row to highlight in the palette: with templates A and B after the two fixed rows,
    // B gives 3.
    int index = 0;
    while (index < int(m_models.size()) && m_models[index]->uid() != uid) ++index;
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    auto* frame = view ? dynamic_cast<QQuickWidget*>(view->GetFrame()) : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    QQuickItem* list = root ? root->findChild<QQuickItem*>(QStringLiteral("localModelView")) : nullptr;
    if (list) QMetaObject::invokeMethod(list, "setCurrentIndex", Q_ARG(QVariant, QVariant(index)));
    // Runs whether or not the list view was found; without the view only the highlight is missing.
    StartPlacingJob(uid);
}

void CSceneModel::updateName(int index, QString name) {
    if (!isTemplateIndex(index)) return;
    // The row is renamed even when the database object cannot be reached. When it can, the name is
    // stored there too, so that the next rebuild reads it back.
    m_models[index]->setName(name);
    CZKDBMod* mod = CurrentPaletteProject().project ? TemplateObject(m_models[index]->uid()) : nullptr;
    if (mod) mod->SetValue(kTemplateNameKey, name.toStdWString());
}

void CSceneModel::createComp(int index) {
    if (index < 0 || index >= int(m_models.size())) return;
    if (index < 2) {
        // Row 0 starts water and row 1 a mask; nothing happens when the mode has no flatten tool.
        if (CFlattenController* tool = FlattenTool()) index == 0 ? tool->startWaterComp() : tool->startCoverComp();
        return;
    }
    StartPlacingJob(m_models[index]->uid());
}

void CSceneModel::cancleCreate(int index) {
    if (index < 0 || index >= int(m_models.size())) return;
    if (index < 2) {
        if (CFlattenController* tool = FlattenTool()) tool->endProcess();
        return;
    }
    // The row only decides which kind of tool to end; the call is not told which template was
    // being placed.
    QORA::GetFramework()->GetCommandMgr()->StopAllJobs();
}

void CSceneModel::countAdded(const QString& projGuid, const QStringList& guids) {
    const PaletteProject current = CurrentPaletteProject();
    // Rows show the current project only, so additions to another project are ignored.
    if (!current.project || projGuid != current.guid) return;
    countMasks();
    countWater();
    for (const QString& guid : guids) {
        QStringList collected;
        // One guid may stand for a group, so the components collected from it are each looked at
        // for their templates. When two share a template, the second finds the count already equal
        // and sets nothing.
        CollectCompWithChildren(guid, collected);
        for (const QString& each : collected) updateSceneModelWithComID(each);
    }
}

void CSceneModel::OnEngineSceneImported(const QString&) {
    updateSceneModel();
}

void CSceneModel::OnCompAdded(const QString& projGuid, const QStringList& guids) {
    countAdded(projGuid, guids);
}

void CSceneModel::OnCompsCloned(const QString& projGuid, const QStringList& sourceGuids) {
    // The guids are those of the sources, not of the clones. That is enough where both use the
    // same templates, since the counts are read afresh.
    countAdded(projGuid, sourceGuids);
}

void CSceneModel::OnCompsRemoved(const QString&, const QStringList&) {
    // A recount by component needs one that can still be looked up by its guid; the rebuild starts
    // from the project's clusters and does not.
    updateSceneModel();
}

void CSceneModel::OnCompsWithdrawn(const QString&, const QStringList&) {
    updateSceneModel();
}

void CSceneModel::OnCompsRecovered(const QString&, const QStringList&) {
    updateSceneModel();
}

}  // namespace Terrix
