/*
 * Keeps the open projects as a stack, main project at the bottom and the one being worked in on
 * top, and drives the engine's project manager to match it. OpenProject pushes an entry before
 * loading and OnProjectLoaded fills in its bound BIM projects. EndProject pops an entry and brings
 * back the one beneath. Observers hear of deactivation, activation and readiness in that order, so
 * they can swap their own state. PostInit subscribes the object to project, event, selection and
 * component notices, and UnInit takes those subscriptions back.
 */
#include "plugins/biz/CProjectProxyMgr.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/ThreadController.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/BizSceneLinks.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace BIZHUB {

namespace {

using QORA::UNIGINE::IComp;

// Stands in for a missing entry, so the lookups can return a reference instead of a pointer.
// Callers recognise it by its empty guid, and its isSubProject is false.
const SProjStackItem& NoProject() {
    static const SProjStackItem none;
    return none;
}

// The key under which a sub-project keeps the component it was opened from.
const wchar_t* const kSubProjCompKey = L"Pa_SubProjCompID";

// Tells the user why a project did not open.
void ShowOpenFailure(const QString& guid) {
    // Without a message box manager the failure is not shown. The database's last error is
    // optional: when it is empty, the tip holds just the sentence with the guid.
    IMessageBoxMgr* boxes = FindMgr<IMessageBoxMgr>(kMessageBoxMgrName);
    if (!boxes) return;
    QString reason = QStringLiteral("项目 %1 无法打开").arg(guid);
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    ZKSmartDB::IZKDBProjMgr* projects = director ? director->GetProjMgr() : nullptr;
    const QString detail = projects ? QString::fromStdWString(projects->GetLastError()) : QString();
    if (!detail.isEmpty()) reason += QStringLiteral("：") + detail;
    boxes->ShowTip(QStringLiteral("打开项目失败"), reason);
}

}  // namespace

// The stack owns its entries, which OpenProject creates with new. EndProject deletes one as it
// takes it off, and whatever is left goes here.
CProjectProxyMgr::~CProjectProxyMgr() {
    qDeleteAll(m_stack);
}

bool CProjectProxyMgr::LoginByToken(const QString& token, const QString& cookies) {
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    return projects && projects->LoginByToken(token, cookies);
}

void CProjectProxyMgr::SetProjMgrSwitch(bool on) {
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->SetProjMgrSwitch(on);
}

bool CProjectProxyMgr::DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) {
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    return projects && projects->DownloadProject(guids, rootDir, login, bimMode);
}

// Pushes the project and loads it, returning false if there is no project manager or the load
// fails. The project on top before it is told to step back but stays on the stack.
bool CProjectProxyMgr::OpenProject(const QString& guid, bool asMain) {
    // An entry counts as a duplicate just when both guid and role match. It then returns true
    // without reloading or moving it to the top; the same guid in the other role gets a second
    // entry.
    for (const SProjStackItem* item : m_stack)
        if (item->isSubProject == !asMain && item->guid == guid) return true;
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    if (!projects) return false;
    const SProjStackItem old = CurItem();
    if (!old.guid.isEmpty()) {
        LeaveSubLook(old);
        NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectDeactivated(old.guid); });
    }
    auto* item = new SProjStackItem{!asMain, guid, {}};
    // The entry must be on the stack before LoadProjects, because OnProjectLoaded ignores a guid
    // it cannot find there. A load notice arriving during that call would otherwise be lost.
    m_stack.append(item);
    EnterSubLook(*item);
    NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectActivated(guid); });
    if (asMain) {
        SetShadows(!projects->GetBimMode());
    } else {
        SetShadows(false);
        // The command receives the component guid stored in the project under kSubProjCompKey,
        // which OpenSubProjectByComp writes just before it calls here.
        if (ProjectModel model = ModelOf(guid, true)) ExecCommand("SETPROJTRANSF", model->GetValue(kSubProjCompKey));
    }
    if (projects->LoadProjects({guid})) return true;
    // A project that does not load leaves the stack as it was, and the user learns why.
    ShowOpenFailure(guid);
    // The failed project was already pushed and announced, so it goes through the normal ending.
    // That pops it and activates the previous project again. The tip comes first because it reads
    // the last error, which further project calls might replace.
    EndProject(guid, Ending::Clear);
    return false;
}

// Resolves the component to its sub-project and opens that as a sub-project. Returns false for an
// unknown component, or when the sub-project has a guid but no record can be obtained.
bool CProjectProxyMgr::OpenSubProjectByComp(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return false;
    const QString subGuid = comp->GetSubProjGuid();
    const ProjectModel model = ModelOf(subGuid, true);
    if (!subGuid.isEmpty() && !model) return false;
    // Must precede OpenProject, which reads this value back to run SETPROJTRANSF.
    if (model) model->SetValue(kSubProjCompKey, compGuid);
    return OpenProject(subGuid, false);
}

bool CProjectProxyMgr::CloseProject(const QString& guid) {
    return EndProject(guid, Ending::Close);
}

bool CProjectProxyMgr::CloseSubProjectByComp(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    return comp && CloseProject(comp->GetSubProjGuid());
}

bool CProjectProxyMgr::ClearProject(const QString& guid) {
    return EndProject(guid, Ending::Clear);
}

bool CProjectProxyMgr::ClearSubProjectByComp(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    return comp && ClearProject(comp->GetSubProjGuid());
}

// Shared ending for closing, clearing and a failed load; the kinds differ just in the call made on
// the project manager. The result is that call's, and the stack entry is removed even when it is
// false.
bool CProjectProxyMgr::EndProject(const QString& guid, Ending ending) {
    // A copy, not a reference: the stack entry is deleted below while its guid and role are still
    // needed.
    const SProjStackItem item = ItemOf(guid);
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    if (!projects) return false;
    LeaveSubLook(item);
    // Comes before the close or clear call, so threads are asked to quit while the project is
    // still there.
    QORA::ThreadController::getInstance()->quitAll();
    NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectDeactivated(item.guid); });
    // The guid can be on the stack both as main and as sub-project. Both entries lose their bound
    // projects here, but the loop below removes only the one that was looked up.
    for (SProjStackItem* entry : m_stack)
        if (entry->guid == item.guid) entry->boundProjects.clear();
    const bool result =
        ending == Ending::Close ? projects->CloseProjects({item.guid}) : projects->ClearProject(item.guid);
    for (int i = 0; i < m_stack.size(); ++i)
        if (m_stack[i]->isSubProject == item.isSubProject && m_stack[i]->guid == item.guid) {
            delete m_stack.takeAt(i);
            break;
        }
    // With the stack [A, B], ending B makes A the top, and A gets its look and notices back. If
    // nothing is left, there is no project to activate and the method ends here.
    const SProjStackItem top = CurItem();
    if (top.guid.isEmpty()) return result;
    if (top.isSubProject) {
        SetShadows(false);
        EnterSubLook(top);
    } else if (!projects->GetBimMode()) {
        SetShadows(true);
    }
    RestoreLook(top);
    NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectActivated(top.guid); });
    // The uncovered project is not loaded again here, so readiness is announced directly instead
    // of through OnProjectLoaded.
    NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectReady(top.guid); });
    return result;
}

bool CProjectProxyMgr::SaveProject(const QString& guid) {
    const ProjectModel model = ModelOf(guid, false);
    return model && model->SaveChange();
}

ProjectModel CProjectProxyMgr::GetCurProject() {
    return m_stack.isEmpty() ? ProjectModel() : ModelOf(CurItem().guid, false);
}

ProjectModel CProjectProxyMgr::GetMainProject() {
    return m_stack.isEmpty() ? ProjectModel() : ModelOf(MainItem().guid, false);
}

QStringList CProjectProxyMgr::GetProjectStack() {
    QStringList guids;
    for (const SProjStackItem* item : m_stack) guids.append(item->guid);
    return guids;
}

// Decides by the project's record, not by its place on the stack. In BIM mode a project of another
// type counts as main too, as long as it has a record.
bool CProjectProxyMgr::IsMainProject(const QString& guid) {
    const ProjectModel model = ModelOf(guid, false);
    if (!model) return false;
    if (model->GetType() == QLatin1String(kMainProjectType)) return true;
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    return projects && projects->GetBimMode();
}

// The reference points into the stack entry, so it is valid only while that entry exists. Copy the
// list before opening or closing projects.
const QStringList& CProjectProxyMgr::GetBoundProjects(const QString& guid) {
    return ItemOf(guid).boundProjects;
}

const QStringList& CProjectProxyMgr::GetCurBoundProjects() {
    return CurItem().boundProjects;
}

// Clears out first, so a failed call leaves no earlier project in it. A project that has a record
// but is not on the stack is reported as not open.
bool CProjectProxyMgr::GetOpenProject(const QString& guid, ProjectModel& out) {
    out.clear();
    for (const SProjStackItem* item : m_stack)
        if (item->guid == guid) {
            out = ModelOf(guid, false);
            break;
        }
    return !out.isNull();
}

IBimInfoHelper* CProjectProxyMgr::GetBimInfoHelper() {
    return &m_bimInfoHelper;
}

// Walks from the project's record to the engine that draws it and gives up quietly at the first
// missing link or a size below 1. The project's image is replaced only if rendering succeeds.
void CProjectProxyMgr::RenderProjectImage(const QString& guid, int width, int height) {
    const ProjectModel model = ModelOf(guid, false);
    ZKSmartDB::IZKDBProj* project = model ? model->GetProject() : nullptr;
    ZKSmartDB::IZKDBProjMgr* projects = project ? project->GetProjMgr() : nullptr;
    if (!projects || width < 1 || height < 1) return;
    ZKSmartDB::IZKDBDrawMgr* draw = projects->GetDrawMgr();
    ZKSmartUnigine::IZKUNContext* context = draw ? draw->GetContext() : nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engine = context ? context->GetEngineMgr() : nullptr;
    if (!engine) return;
    ZKSmartUnigine::CZKUNImage image;
    if (engine->RenderToImage(width, height, image)) project->SetImage(image);
}

void CProjectProxyMgr::SetMode(int mode) {
    m_mode = mode;
    // Sent on every call, even when the mode has not changed.
    NotifyObservers([](CProjectProxyObserver* o) { o->OnModeChanged(); });
}

int CProjectProxyMgr::GetMode() {
    return m_mode;
}

void CProjectProxyMgr::SetEscNeedsFocus(bool needsFocus) {
    m_escNeedsFocus = needsFocus;
}

void CProjectProxyMgr::SetFocusActive(bool active) {
    m_focusActive = active;
}

void CProjectProxyMgr::AddObserver(CProjectProxyObserver* observer, int priority) {
    // The base class is named explicitly because a plain AddObserver call would find this override
    // and recurse without end.
    ISubject<CProjectProxyObserver>::AddObserver(observer, priority);
}

void CProjectProxyMgr::RemoveObserver(CProjectProxyObserver* observer) {
    ISubject<CProjectProxyObserver>::RemoveObserver(observer);
}

QString CProjectProxyMgr::GetName() const {
    return QString::fromLatin1(kProjectProxyMgrName);
}

bool CProjectProxyMgr::Init() {
    m_bimInfoHelper.LoadSortConfig();
    return true;
}

bool CProjectProxyMgr::PostInit() {
    const QString serverAddr = qApp ? qApp->property("serverAddr").toString() : QString();
    // The server address is handed over before the project manager is looked up and observed on
    // the next line.
    if (QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr()) contexts->InitProjMgr(serverAddr);
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->AddProjectObserver(this);
    // Registered without a particular object, so HandleEvent has to check for itself that an event
    // belongs to the render widget.
    QORA::GetFramework()->GetCommandMgr()->AddEventObserver(this, nullptr);
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->AddSelectObserver(this);
    if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr()) comps->AddCompObserver(this, 3);
    return true;
}

// Withdraws the four registrations made in PostInit. A new one added there needs its counterpart
// here, or the other side keeps a pointer to this object.
bool CProjectProxyMgr::UnInit() {
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->RemoveProjectObserver(this);
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->RemoveSelectObserver(this);
    QORA::GetFramework()->GetCommandMgr()->RemoveEventObserver(this);
    if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr()) comps->RemoveCompObserver(this);
    return true;
}

void CProjectProxyMgr::OnProjectLoaded(const QString& guid) {
    // Loads of projects that are not on the stack, and an empty guid, are ignored. ItemOf returns
    // the empty entry for an unknown guid, so the comparison fails.
    if (ItemOf(guid).guid != guid || guid.isEmpty()) return;
    if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr()) {
        QMap<QString, QString> bindings;
        comps->GetBimBindings(guid, bindings);
        QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
        // In BIM mode the project counts as its own single bound project; otherwise the list is
        // the values of the binding map, which may repeat.
        const QStringList bound = projects && projects->GetBimMode() ? QStringList{guid} : bindings.values();
        for (SProjStackItem* item : m_stack)
            if (item->guid == guid) item->boundProjects = bound;
    }
    NotifyObservers([&](CProjectProxyObserver* o) { o->OnProjectReady(guid); });
}

void CProjectProxyMgr::OnBimProjBound(const QString& projGuid, const QStringList& bimGuids) {
    if (!FindProjectMgr()) return;
    for (SProjStackItem* item : m_stack) {
        if (item->guid != projGuid) continue;
        // Appends without checking for repeats: [X] plus [X, Y] becomes [X, X, Y]. Unbinding X
        // later uses removeAll, which leaves [Y].
        item->boundProjects += bimGuids;
        for (const QString& bim : bimGuids)
            if (ProjectModel model = ModelOf(bim, true)) model->ReloadComponents();
    }
}

void CProjectProxyMgr::OnBimProjsUnbound(const QString& projGuid, const QStringList& bimGuids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    if (!comps || !projects) return;
    for (SProjStackItem* item : m_stack) {
        if (item->guid != projGuid) continue;
        for (const QString& bim : bimGuids) {
            // The components are unloaded first, while the project they came from is still open.
            comps->UnloadProjectComps(bim);
            // The local copy stays: undoing the unbinding needs the project's data.
            projects->CloseProject(bim, false);
            item->boundProjects.removeAll(bim);
        }
    }
}

void CProjectProxyMgr::OnSelecting(const std::set<std::wstring>& requested) {
    if (m_mode != 0 || requested.size() != 1) return;
    // Remembers that a floor was isolated, which lets Esc undo it even when SetEscNeedsFocus(true)
    // is in force.
    if (IsolateCompFloor(QString::fromStdWString(*requested.begin()))) m_focusActive = true;
}

void CProjectProxyMgr::HandleEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return;
    QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr();
    QORA::UNIGINE::IUnigineWidget* widget = contexts ? contexts->GetUnigineWidget() : nullptr;
    if (!widget || watched != widget->GetWidget()) return;
    // With m_escNeedsFocus set, Esc works only after a focus was made active, and the reset below
    // means a second Esc does nothing until the next focus. Without it, Esc restores the look each
    // time.
    if (m_escNeedsFocus && !m_focusActive) return;
    const SProjStackItem current = CurItem();
    if (!current.isSubProject)
        if (ZKSmartUnigine::IZKUNSceneManager* scene = FindDbSceneManager()) scene->SetPatchTransparent(false);
    RestoreLook(current);
    m_focusActive = false;
}

// Returns the first match from the bottom of the stack, so the lower entry wins if a guid is there
// in both roles.
const SProjStackItem& CProjectProxyMgr::ItemOf(const QString& guid) const {
    for (const SProjStackItem* item : m_stack)
        if (item->guid == guid) return *item;
    return NoProject();
}

const SProjStackItem& CProjectProxyMgr::CurItem() const {
    return m_stack.isEmpty() ? NoProject() : *m_stack.last();
}

const SProjStackItem& CProjectProxyMgr::MainItem() const {
    return m_stack.isEmpty() ? NoProject() : *m_stack.first();
}

// Gives a null model when there is no project manager, so callers test the result before using it.
// The open flag is passed on to GetProjectRecord unchanged.
ProjectModel CProjectProxyMgr::ModelOf(const QString& guid, bool open) {
    ProjectModel model;
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->GetProjectRecord(model, guid, open);
    return model;
}

}  // namespace BIZHUB
