/*
 * Carries selection changes between the scene and the trees and picks the matching info card. A
 * tree change enters at onTreeSelectionChanged, is reduced to component GUIDs by
 * ApplyTreeSelection and ends in the scene selector. A scene change arrives at OnSelectionChanged,
 * once Init has registered the observer, and is written into the trees before ShowCardOf chooses
 * the card. Both paths share m_guard and m_selectedVxmProject, which they empty before doing their
 * work and only SelectVxmProject fills. Managers are looked up at the time of use, not stored.
 */
#include "plugins/editor/core/CSelectorMgr.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <functional>

#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/InfoCardLookup.h"
#include "plugins/editor/core/ManipulatorProcesses.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

const QString kWaterMeshComp = QStringLiteral("Type_WaterMeshComp");
const QString kFlattenComp = QStringLiteral("Type_FlattenComp");

QVariantMap RecordOf(const QModelIndex& index) {
    return index.data(kItemRecordRole).toMap();
}

// Duplicates collapse and the list's order is lost, so results can be compared as sets, as
// OnSelectionUnchanged does.
GuidSet ToSet(const QStringList& guids) {
    GuidSet set;
    for (const QString& guid : guids) set.insert(guid.toStdWString());
    return set;
}

// Gives null for a variant that holds no object or an object of another class; ApplyTreeSelection
// then does nothing.
QItemSelectionModel* SelectionModelOf(const QVariant& value) {
    QObject* object = value.value<QObject*>();
    return qobject_cast<QItemSelectionModel*>(object);
}

bool HaveTreeManagers() {
    return BIZHUB::FindBizSceneMgr() && BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName) &&
           BIZHUB::FindCompMgr();
}

// Runs the callback before returning, so callers may capture locals by reference. Without a card
// the callback is skipped, while the selection made before it stands.
void ShowCard(const std::function<void(IInfoCard&)>& show) {
    if (IInfoCard* card = FindInfoCard()) show(*card);
}

}  // namespace

CSelectorMgr::CSelectorMgr()
    : m_bimProcess(std::make_unique<CBimProjManipulatorProcess>()),
      m_vxmProcess(std::make_unique<CVxmProjManipulatorProcess>()) {}

// Defined here because the header only declares the two process classes, and deleting them needs
// their full definitions.
CSelectorMgr::~CSelectorMgr() {
    m_vxmProcess.reset();
    m_bimProcess.reset();
}

QString CSelectorMgr::GetName() const {
    return QString::fromLatin1(kSelectorMgrName);
}

bool CSelectorMgr::Init() {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->AddSelectObserver(this);
    return true;
}

// The selector was handed a plain pointer to this object and the destructor does not withdraw it,
// so this has to run before destruction.
bool CSelectorMgr::UnInit() {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->RemoveSelectObserver(this);
    return true;
}

// The first two arguments are ignored: the complete current selection is read from the selection
// model, not pieced together from the differences.
void CSelectorMgr::onTreeSelectionChanged(const QVariant&, const QVariant&, const QVariant& selectionModel,
                                          bool fromGisTree) {
    QItemSelectionModel* model = SelectionModelOf(selectionModel);
    // Changing a selection model below can raise this handler again; the nested call ends here,
    // before it can empty m_selectedVxmProject.
    if (m_guard) return;
    m_guard = true;
    m_selectedVxmProject.clear();
    ApplyTreeSelection(model);
    if (CCompMgr* trees = GetEditorCompMgr()) trees->clearTreeSelection(!fromGisTree);
    m_guard = false;
}

void CSelectorMgr::ApplyTreeSelection(QItemSelectionModel* selectionModel) {
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!selectionModel || !selector || !HaveTreeManagers()) return;
    const QModelIndexList selected = selectionModel->selectedIndexes();
    QList<QModelIndex> kept;
    bool anyBimMode = false;
    // A project row may only be selected alone. With project P and components A and B selected, P
    // is deselected and A and B go on; with P and A, the single A that remains is treated like a
    // lone click.
    if (selected.size() <= 1) {
        kept = selected;
    } else {
        for (const QModelIndex& index : selected) {
            const QString kind = RecordOf(index).value(ItemKey::kNodeType).toString();
            if (kind == NodeType::kBimProj || kind == NodeType::kVxmProj) {
                // The loop walks a list copied beforehand, so deselecting a row here does not
                // disturb it.
                selectionModel->select(index, QItemSelectionModel::Deselect);
                continue;
            }
            if (kind == NodeType::kBimMode) anyBimMode = true;
            kept.append(index);
        }
    }
    if (!qobject_cast<QStandardItemModel*>(const_cast<QAbstractItemModel*>(selectionModel->model()))) return;
    if (kept.size() == 1) return SelectSingleItem(RecordOf(kept.first()));
    // Reached when nothing is selected, or when several rows were selected and they were all
    // projects.
    if (kept.isEmpty()) {
        selector->SelectComps({});
        return ShowCard([](IInfoCard& card) { card.showProjCard(); });
    }
    QStringList guids;
    for (const QModelIndex& index : kept) guids.append(RecordOf(index).value(ItemKey::kGuid).toString());
    // One BIM mode row is enough to send the whole list this way, because its GUID has to be
    // widened to the components of the bound project.
    if (anyBimMode) return selectExpandingBim(guids);
    selector->SelectComps(ToSet(guids));
    ShowCard([&guids](IInfoCard& card) { card.showMultCompCard(guids); });
}

// Handles the one remaining row by its node type. BIM modes and the two project types have their
// own branches; other rows are looked up as components, and an unknown GUID changes nothing.
void CSelectorMgr::SelectSingleItem(const QVariantMap& record) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!comps || !selector || !BIZHUB::FindMgr<CEditorContextMgr>(kEditorContextMgrName)) return;
    const QString kind = record.value(ItemKey::kNodeType).toString();
    const QString guid = record.value(ItemKey::kGuid).toString();
    if (kind == NodeType::kBimMode) return selectExpandingBim({guid});
    if (kind == NodeType::kBimProj) {
        QStringList children;
        comps->GetChildCompGuids(guid, children);
        const QString bimModeComp = record.value(ItemKey::kBimModeComp).toString();
        // A record that names no BIM mode component gives an empty set, not a set holding one
        // empty GUID.
        m_bimProcess->Attach(bimModeComp.isEmpty() ? GuidSet() : GuidSet{bimModeComp.toStdWString()});
        selector->SelectComps(ToSet(children));
        return ShowCard([&bimModeComp](IInfoCard& card) { card.showBimModeCompCard(bimModeComp); });
    }
    if (kind == NodeType::kVxmProj) return SelectVxmProject(guid);
    QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
    if (!comp) return;
    // Ungrouped components and group heads are selected in the scene. A member of a group that is
    // not its head, or a folder that heads no group, leaves the scene selection as it was but
    // still gets its card.
    if ((comp->GetGroupId().isEmpty() && !comp->IsFolder()) || comp->IsGroupHead())
        selector->SelectComps({guid.toStdWString()});
    if (kind == kWaterMeshComp || kind == kFlattenComp) return;
    ShowCard([&guid](IInfoCard& card) { card.showCompCard(guid); });
}

// Uses the component manager, selector and editor context unchecked, so call it only after
// SelectSingleItem's test for them.
void CSelectorMgr::SelectVxmProject(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    auto* context = BIZHUB::FindMgr<CEditorContextMgr>(kEditorContextMgrName);
    QStringList all;
    comps->GetDescendantCompGuids(guid, all, QString());
    GuidSet set = ToSet(all);
    if (context->curProjMode() == CEditorContextMgr::EProjMode::BIMMODE) m_vxmProcess->Attach(guid);
    // The database is asked only when the project has no descendants. A DWG project without
    // components is then selected by its own GUID and tagged with it; another empty project gives
    // an empty selection.
    ZKSmartDB::IZKDBProjMgr* db = set.empty() ? BIZHUB::FindDbProjMgr() : nullptr;
    ZKSmartDB::IZKDBProj* project = db ? db->OpenProj(DbGuid(guid), std::wstring()) : nullptr;
    if (project && project->GetType() == L"DWG") {
        set = {guid.toStdWString()};
        selector->SetSelection(set);
        selector->SetSelectTag(guid);
    } else {
        selector->SelectComps(set);
    }
    ShowCard([&guid](IInfoCard& card) { card.showVxmProjCard(guid); });
    // Stays set until the next unguarded selection change from a tree or the scene empties it.
    m_selectedVxmProject = guid;
}

void CSelectorMgr::clearComponentTreeSelection() {
    m_guard = true;
    if (CCompMgr* trees = GetEditorCompMgr()) trees->clearTreeSelection(false);
    m_guard = false;
}

// Builds two sets: what is selected and what is outlined. For a plain component A and a BIM mode B
// bound to a project with children C and D, the selection is {A, B} and the highlight {A, C, D}.
void CSelectorMgr::selectExpandingBim(const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!comps || !selector || !BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName)) return;
    GuidSet selection, highlight;
    bool anyBimMode = false;
    for (const QString& guid : guids) {
        QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
        // One unknown GUID abandons the call; nothing has been attached or selected yet at this
        // point.
        if (!comp) return;
        if (comp->IsBimMode()) {
            QStringList children;
            comps->GetChildCompGuids(comp->GetParam(CompParam::kBindBimProj), children);
            const GuidSet expanded = ToSet(children);
            highlight.insert(expanded.begin(), expanded.end());
            anyBimMode = true;
        } else {
            highlight.insert(guid.toStdWString());
        }
        selection.insert(guid.toStdWString());
    }
    m_bimProcess->Attach({});
    selector->SelectCompsWithOutline(selection, highlight);
    // Without a BIM mode the multi-component card is shown, even for one GUID. A lone BIM mode
    // gets its own card, and a BIM mode among others falls back to the project card.
    if (!anyBimMode) return ShowCard([&guids](IInfoCard& card) { card.showMultCompCard(guids); });
    if (guids.size() == 1)
        return ShowCard([&guids](IInfoCard& card) { card.showBimModeCompCard(guids.first()); });
    ShowCard([](IInfoCard& card) { card.showProjCard(); });
}

void CSelectorMgr::OnSelectionChanged(const std::set<std::wstring>& selection) {
    if (m_guard) return;
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(kProjectProxyMgrName);
    if (!comps || !proxy || !proxy->GetCurProject() ||
        !BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName))
        return;
    m_selectedVxmProject.clear();
    GuidSet filtered;
    // A single id passes unfiltered, so a model project can be selected alone. Among several,
    // model projects and unknown ids are dropped; an empty selection stays empty and leads to the
    // project card.
    if (selection.size() == 1) {
        filtered = selection;
    } else {
        for (const std::wstring& id : selection) {
            QORA::UNIGINE::IComp* comp = comps->GetComp(QString::fromStdWString(id));
            if (comp && !comp->IsModelProject()) filtered.insert(id);
        }
    }
    // Covers only the writing into the trees, whose change signals would otherwise come back as a
    // user's choice and select in the scene again.
    m_guard = true;
    if (CCompMgr* trees = GetEditorCompMgr()) trees->syncTreeSelection(filtered);
    m_guard = false;
    ShowCardOf(filtered);
}

// Relies on OnSelectionChanged having checked the component manager, which is used here without a
// test.
void CSelectorMgr::ShowCardOf(const std::set<std::wstring>& selection) {
    if (selection.empty()) return ShowCard([](IInfoCard& card) { card.showProjCard(); });
    if (selection.size() > 1) {
        QStringList guids;
        for (const std::wstring& id : selection) guids.append(QString::fromStdWString(id));
        return ShowCard([&guids](IInfoCard& card) { card.showMultCompCard(guids); });
    }
    const QString guid = QString::fromStdWString(*selection.begin());
    QORA::UNIGINE::IComp* comp = BIZHUB::FindCompMgr()->GetComp(guid);
    if (!comp) return;
    // The order of tests matters: DWG projects are kept out of this branch so that they reach the
    // project card below. Tile kinds go there too, unless they are cover components, which get the
    // ordinary component card.
    if (!comp->IsDwgProject() && comp->IsModelProject())
        return ShowCard([&guid](IInfoCard& card) { card.showVxmCompCard(guid); });
    if (comp->IsBimMode()) return ShowCard([&guid](IInfoCard& card) { card.showBimModeCompCard(guid); });
    if (!comp->IsCoverComp() && (comp->IsTileKind() || comp->IsDwgProject()))
        return ShowCard([](IInfoCard& card) { card.showProjCard(); });
    ShowCard([&guid](IInfoCard& card) { card.showCompCard(guid); });
}

// Refreshes the manipulators only in scene mode, outside the main project, when the selection is
// exactly the children of one project.
void CSelectorMgr::OnSelectionUnchanged() {
    auto* context = BIZHUB::FindMgr<CEditorContextMgr>(kEditorContextMgrName);
    if (!context || context->curProjMode() != CEditorContextMgr::EProjMode::SCENEMODE ||
        context->isMainProject())
        return;
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!comps || !selector) return;
    GuidSet selection;
    selector->GetSelection(selection);
    if (selection.empty()) return;
    QStringList children;
    // The first id decides the owner project. A selection that spans two projects, or lacks one
    // child, then fails the comparison and nothing is refreshed.
    comps->GetChildCompGuids(comps->GetOwnerProjGuid(QString::fromStdWString(*selection.begin())), children);
    if (ToSet(children) != selection) return;
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos =
            BIZHUB::FindBizSceneMgr()->GetManipulatorMgr(true))
        gizmos->Refresh();
}

}  // namespace Terrix
