/*
 * Turns picks in the engine view and requests from callers into one set of component ids, and
 * keeps observers informed. SelectComps is the main path: it resets the tag and the two component
 * flags, lets filters drop ids, replaces grouped components by their group's id, and touches
 * highlight and observers only if the result differs from m_selection. Mouse input arrives as
 * signals of the rectangle job and joins the same path. m_selection holds these expanded ids,
 * while GetSelection reads the engine's own selection, so the two can differ where groups are
 * involved.
 */
#include "plugins/biz/CSceneSelector.h"

#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/CRectSelectJob.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace BIZHUB {

using QORA::UNIGINE::IComp;
using QORA::UNIGINE::ICompMgr;

namespace {

const QString kFolderType = QStringLiteral("Type_Folder");
const QString kBimModeType = QStringLiteral("Type_BimMode");
// Names the parameter through which a component of the BIM mode type points to its project record;
// GetSelectionBox needs it to find the box.
const QString kBindBimProjKey = QStringLiteral("PA_BindBimProj");

QString Text(const std::wstring& id) {
    return QORA::UNIGINE::WideText(id);
}

}  // namespace

// The scene manager is looked up only here, so a later engine context isn't noticed. Observers
// hear nothing until SetEnable(true), since m_enabled starts as false.
CSceneSelector::CSceneSelector() {
    m_sceneManager = FindEngineSceneMgr();
    m_job = std::make_unique<CRectSelectJob>(CRectSelectJob::ClickMode);
    connect(m_job.get(), &CRectSelectJob::signEscClick, this, &CSceneSelector::onEscClick);
    connect(m_job.get(), &CRectSelectJob::signSelected, this, &CSceneSelector::onSelect);
    connect(m_job.get(), &CRectSelectJob::signCtrlSelected, this, &CSceneSelector::onCtrlSelect);
}

CSceneSelector::~CSceneSelector() = default;

template <class F>
void CSceneSelector::Notify(F&& call) {
    if (!m_enabled) return;
    // The loop runs over a copy, so an observer may add or remove observers during its call
    // without breaking the iteration. One removed in the middle of a round is still called in that
    // round, so it has to outlive it.
    for (ISelectObserver* observer : std::set<ISelectObserver*>(m_observers)) call(observer);
}

void CSceneSelector::SetSelectMode(int mode) {
    m_job->SetMode(mode);
}

int CSceneSelector::GetSelectMode() {
    return m_job->GetMode();
}

// A tag set before a selection request is lost, because BeginSelection clears it; set it after the
// request.
void CSceneSelector::SetSelectTag(const QString& tag) {
    m_tag = tag;
}

QString CSceneSelector::GetSelectTag() {
    return m_tag;
}

void CSceneSelector::BeginSelection(const std::set<std::wstring>& ids) {
    m_tag.clear();
    m_hasModelComp = m_hasTileComp = false;
    // Observers get the ids as requested, before filters and groups are applied. A request to
    // clear the selection isn't announced at this stage.
    if (!ids.empty()) Notify([&](ISelectObserver* o) { o->OnSelecting(ids); });
}

// Takes the ids as they are: no filters, no groups and no highlight. Both component flags stay
// false afterwards, since only Expanded raises them.
void CSceneSelector::SetSelection(const std::set<std::wstring>& ids) {
    BeginSelection(ids);
    if (ids == m_selection) return Notify([](ISelectObserver* o) { o->OnSelectionUnchanged(); });
    m_selection = ids;
    Notify([this](ISelectObserver* o) { o->OnSelectionChanged(m_selection); });
}

void CSceneSelector::SelectComps(const std::set<std::wstring>& ids) {
    SelectComps(FindCompMgr(), ids);
}

void CSceneSelector::SelectComps(ICompMgr* compMgr, const std::set<std::wstring>& ids) {
    BeginSelection(ids);
    std::set<QString> highlight;
    // Filters run first, so they judge the components themselves and a refused member doesn't
    // bring in its group. With a ungrouped and b in group g, the request {a, b} gives expanded {a,
    // g}, and highlight gets a and the subtree guids of g.
    const std::set<std::wstring> expanded = Expanded(compMgr, Filtered(compMgr, ids), &highlight);
    if (expanded == m_selection) return Notify([](ISelectObserver* o) { o->OnSelectionUnchanged(); });
    if (compMgr) {
        compMgr->ClearCompsSelection();
        compMgr->SetCompsSelected(highlight);
    }
    // Without a component manager Expanded returns an empty set, so the selection ends up empty
    // whatever was requested.
    m_selection = expanded;
    Notify([this](ISelectObserver* o) { o->OnSelectionChanged(m_selection); });
}

// Here m_selection follows ids but the highlight follows outlineIds alone, which is why Expanded
// gets no highlight set. An equal selection returns silently and leaves the highlight as it was.
void CSceneSelector::SelectCompsWithOutline(const std::set<std::wstring>& ids,
                                            const std::set<std::wstring>& outlineIds) {
    BeginSelection(ids);
    ICompMgr* compMgr = FindCompMgr();
    const std::set<std::wstring> expanded = Expanded(compMgr, Filtered(compMgr, ids), nullptr);
    if (expanded == m_selection) return;
    if (compMgr) {
        compMgr->ClearCompsSelection();
        std::set<QString> outline;
        for (const std::wstring& id : outlineIds) outline.insert(Text(id));
        if (!outline.empty()) compMgr->SetCompsSelected(outline);
    }
    m_selection = expanded;
    Notify([this](ISelectObserver* o) { o->OnSelectionChanged(m_selection); });
}

// A filter returns true to refuse a component. Once a filter is set, ids unknown to the manager
// are refused too; with none set they pass here and are dropped by Expanded.
std::set<std::wstring> CSceneSelector::Filtered(ICompMgr* compMgr, std::set<std::wstring> ids) {
    if (!compMgr || m_filters.empty()) return ids;
    for (auto id = ids.begin(); id != ids.end();) {
        IComp* comp = compMgr->GetComp(Text(*id));
        bool refused = !comp;
        // Filters run in the order of their names, and the first refusal stops the rest.
        for (auto filter = m_filters.begin(); !refused && filter != m_filters.end(); ++filter)
            refused = filter->second(comp);
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        id = refused ? ids.erase(id) : std::next(id);
    }
    return ids;
}

std::set<std::wstring> CSceneSelector::Expanded(ICompMgr* compMgr, const std::set<std::wstring>& ids,
                                                std::set<QString>* highlight) {
    std::set<std::wstring> expanded;
    if (ids.empty() || !compMgr) return expanded;
    for (const std::wstring& id : ids) {
        const QString text = Text(id);
        IComp* comp = compMgr->GetComp(text);
        if (!comp) continue;
        // The flags are only ever raised here, so BeginSelection must have reset them first. They
        // describe the requested components, not the group that replaces them.
        if (!m_hasModelComp && comp->IsModelProject()) m_hasModelComp = true;
        if (!m_hasTileComp && comp->IsTileKind()) m_hasTileComp = true;
        const QString group = comp->GetGroupId();
        if (group.isEmpty()) {
            if (highlight) highlight->insert(text);
            expanded.insert(id);
        } else if (expanded.insert(group.toStdWString()).second && highlight) {
            // Reached only for the first member of a group, because the insert reports false for
            // later ones; the subtree is fetched once however many members were requested.
            QStringList members;
            compMgr->GetSubtreeGuids(group, members);
            highlight->insert(members.begin(), members.end());
        }
    }
    return expanded;
}

void CSceneSelector::GetSelection(std::set<std::wstring>& out) {
    out.clear();
    if (!m_sceneManager) return;
    // The engine's selection keeps the ids of components deleted since.
    ICompMgr* compMgr = FindCompMgr();
    // Without a component manager the ids can't be checked and are passed on as the engine gives
    // them.
    for (const std::wstring& id : SelectionIds(m_sceneManager->GetSelection()))
        if (!compMgr || compMgr->GetComp(Text(id))) out.insert(id);
}

// Gives a grouped component's group in its place and an ungrouped one as itself. Two selected
// members of one group yield a single id, since out is a set.
void CSceneSelector::GetSelectedGroups(std::set<std::wstring>& out) {
    std::set<std::wstring> selection;
    GetSelection(selection);
    out.clear();
    ICompMgr* compMgr = FindCompMgr();
    if (!compMgr) return;
    for (const std::wstring& id : selection)
        if (IComp* comp = compMgr->GetComp(Text(id))) {
            const QString group = comp->GetGroupId();
            out.insert(group.isEmpty() ? id : group.toStdWString());
        }
}

void CSceneSelector::GetSelectedCompsAndGroups(std::set<std::wstring>& out) {
    std::set<std::wstring> selection;
    GetSelection(selection);
    out.clear();
    ICompMgr* compMgr = FindCompMgr();
    if (!compMgr) return;
    for (const std::wstring& id : selection)
        if (IComp* comp = compMgr->GetComp(Text(id))) {
            // Unlike GetSelectedGroups, this keeps the component beside its group.
            out.insert(id);
            const QString group = comp->GetGroupId();
            if (!group.isEmpty()) out.insert(group.toStdWString());
        }
}

bool CSceneSelector::HasModelComp() {
    return m_hasModelComp;
}

bool CSceneSelector::HasTileComp() {
    return m_hasTileComp;
}

void CSceneSelector::SetEnable(bool enable) {
    m_enabled = enable;
    m_job->SetActive(enable);
    // m_enabled is already false here, so the selection and its highlight are cleared without
    // telling the observers.
    if (!enable) SelectComps({});
}

void CSceneSelector::AddSelectFilter(const QString& name, SelectFilter filter) {
    // An empty function is turned away because Filtered calls the stored ones without testing
    // them. A name already in use gets the new filter in place of the old.
    if (!name.isEmpty() && filter) m_filters[name] = std::move(filter);
}

void CSceneSelector::RemoveSelectFilter(const QString& name) {
    if (!name.isEmpty()) m_filters.erase(name);
}

// An unknown name gives an empty function, which the caller has to test before calling.
ISceneSelector::SelectFilter CSceneSelector::GetSelectFilter(const QString& name) {
    const auto found = m_filters.find(name);
    return found == m_filters.end() ? SelectFilter() : found->second;
}

void CSceneSelector::ClearSelectFilters() {
    m_filters.clear();
}

// The box isn't reset here, so the components' own boxes are added to whatever the caller passes
// in.
void CSceneSelector::GetSelectionBox(CZKIMBoundingBox& box) {
    ICompMgr* compMgr = FindCompMgr();
    if (!compMgr) return;
    auto* projectMgr = FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    for (const std::wstring& id : m_selection) {
        IComp* comp = compMgr->GetComp(Text(id));
        if (!comp || comp->GetInnerType() == kFolderType) continue;
        // The box for this type comes from the bound project's record, not from the component;
        // without a record it adds nothing.
        if (comp->GetInnerType() == kBimModeType) {
            QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
            if (projectMgr) projectMgr->GetProjectRecord(record, comp->GetParam(kBindBimProjKey), false);
            if (record) record->GetBimBox(box);
            continue;
        }
        CZKIMBoundingBox own;
        if (comp->GetBorderBox(own)) box.AddBox(own);
    }
}

// Appends to out without clearing it, unlike GetSelection. The ids come from m_selection, so a
// group stands in for its members.
void CSceneSelector::GetSelectedCompIds(QList<QString>& out) {
    ICompMgr* compMgr = FindCompMgr();
    if (!compMgr) return;
    for (const std::wstring& id : m_selection)
        if (IComp* comp = compMgr->GetComp(Text(id)); comp && comp->GetInnerType() != kFolderType)
            out.append(Text(id));
}

void CSceneSelector::AddSelectObserver(ISelectObserver* observer) {
    // Observers aren't owned and must be removed before they are destroyed. Adding one twice has
    // no further effect.
    m_observers.insert(observer);
}

void CSceneSelector::RemoveSelectObserver(ISelectObserver* observer) {
    m_observers.erase(observer);
}

bool CSceneSelector::PickedVirObj(QORA::UNIGINE::IUnigineContextMgr* contextMgr, const QPoint& point) {
    if (!contextMgr) return false;
    const ZKSmartFormat::SZKFTGuid picked = contextMgr->PickVirObj(point.x(), point.y());
    // The text "none" marks a pick that hit nothing.
    if (picked.text == L"none") return false;
    const std::wstring id = SelectionId(picked);
    Notify([&](ISelectObserver* o) { o->OnVirObjPicked(id); });
    return true;
}

void CSceneSelector::PickAt(const QPoint& point) {
    QORA::UNIGINE::IUnigineContextMgr* contextMgr = FindContextMgr();
    // A virtual object takes precedence over components, and a hit leaves the component selection
    // as it was.
    if (PickedVirObj(contextMgr, point)) return;
    const ZKSmartFormat::SZKFTGuid picked = contextMgr ? contextMgr->PickByScreen(point.x(), point.y())
                                                       : ZKSmartFormat::SZKFTGuid();
    ICompMgr* compMgr = FindCompMgr();
    if (picked.text == L"none") return SelectComps(compMgr, {});
    SelectComps(compMgr, {PickedCompId(compMgr, picked)});
}

void CSceneSelector::onEscClick() {
    SelectComps({});
}

void CSceneSelector::onSelect(bool bClickSelect, QPoint ptBegin, QPoint ptEnd) {
    if (bClickSelect) return PickAt(ptBegin);
    if (!m_sceneManager) return;
    SelectComps(PickedCompIds(m_sceneManager->SelectByRect(ptBegin.x(), ptBegin.y(), ptEnd.x(), ptEnd.y())));
}

void CSceneSelector::onCtrlSelect(bool bClickSelect, QPoint ptBegin, QPoint /*ptEnd*/) {
    if (!bClickSelect) return;
    // Starts from the engine's selection, because m_selection has group ids in place of members.
    // The picked id is only added, so a Ctrl click on a selected component doesn't deselect it.
    std::set<std::wstring> selection;
    GetSelection(selection);
    QORA::UNIGINE::IUnigineContextMgr* contextMgr = FindContextMgr();
    if (PickedVirObj(contextMgr, ptBegin)) return;
    const ZKSmartFormat::SZKFTGuid picked = contextMgr ? contextMgr->PickByScreen(ptBegin.x(), ptBegin.y())
                                                       : ZKSmartFormat::SZKFTGuid();
    // A Ctrl click on nothing clears the selection, just as a plain click does.
    if (picked.text == L"none") return SelectComps({});
    ICompMgr* compMgr = FindCompMgr();
    selection.insert(PickedCompId(compMgr, picked));
    SelectComps(compMgr, selection);
}

}  // namespace BIZHUB
