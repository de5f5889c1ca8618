/*
 * Turns source files into model projects through a conversion queue, keeping one state object per
 * conversion or loaded model under its uid. A request files a state that records the target
 * project and the pending operation, then hands the uid to the queue. The queue's signal comes
 * back to onReadyConvertVxm, which on success has the project manager add the model or put it in
 * place of an older one. The operation byte ties these steps together: while it is set, the state
 * outlives a project reload and listens to the queue; once it is cleared, later reports are
 * ignored.
 */
#include "plugins/editor/core/CVXMConvertMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QQmlContext>
#include <QSharedPointer>
#include <QUuid>

#include "core/db/base/IZKDBProj.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CVxmProjListModel.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IServerProjectModel;
using QORA::UNIGINE::IUnigineProjectMgr;
using ConvertState = VXMConvertCommon::CVXMConvertState::ConvertState;

const wchar_t* const kSourceTypeParam = L"editor_import_source_type";

IUnigineProjectMgr* ProjectMgr() {
    return BIZHUB::FindMgr<IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

QString NewUid() {
    // This text is used unchanged as the key in m_states, as the queue's uid and as the model GUID
    // given to AddModel or ReplaceModel, so all three must keep the same form without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The local file of a file URL; any other URL as its text.
QString FilePath(const QUrl& file) {
    return file.isLocalFile() ? file.toLocalFile() : file.toString();
}

QString ModelGuid(ZKSmartDB::IZKDBProj* model) {
    return QString::fromStdWString(model->GetGuid().GetText());
}

// The model project of the loaded project, or null.
ZKSmartDB::IZKDBProj* FindModel(const QString& projGuid, const QString& modelGuid) {
    IUnigineProjectMgr* projects = ProjectMgr();
    QSharedPointer<IServerProjectModel> record;
    if (projects) projects->GetProjectRecord(record, projGuid, false);
    // A null record covers both a missing project manager and a project for which no record was
    // delivered.
    if (!record) return nullptr;
    QList<ZKSmartDB::IZKDBProj*> models;
    record->GetBimProjects(models);
    for (ZKSmartDB::IZKDBProj* model : models)
        if (model && ModelGuid(model) == modelGuid) return model;
    return nullptr;
}

// A model made from a project-data package: neither a drawing nor marked by the converter as DWG or FBX.
bool IsPackageModel(ZKSmartDB::IZKDBProj& model) {
    return model.GetType() != L"DWG" && model.GetParam(kSourceTypeParam).empty();
}

}  // namespace

CVXMConvertMgr::CVXMConvertMgr() : m_updateList(std::make_unique<CVxmProjListModel>()) {}

CVXMConvertMgr::~CVXMConvertMgr() = default;

QString CVXMConvertMgr::GetName() const {
    return QString::fromLatin1(kVxmConvertMgrName);
}

bool CVXMConvertMgr::Init() {
    // Both signals are connected before m_queue.Init(), so that nothing the queue emits from then
    // on is missed.
    connect(&m_queue, &VXMConvertCommon::CVXMConvertMgr::sigConvertVxmStateNty, this,
            &CVXMConvertMgr::onReadyConvertVxm);
    // The reason comes in a signal of its own, so it waits here by uid until the report of the
    // failed state takes it.
    connect(&m_queue, &VXMConvertCommon::CVXMConvertMgr::sigConvertFailReason, this,
            [this](const QString& uid, const QString& reason) { m_reasons.insert(uid, reason); });
    m_queue.Init();
    return true;
}

bool CVXMConvertMgr::PostInit() {
    if (IUnigineProjectMgr* projects = ProjectMgr()) {
        projects->AddProjectObserver(this);
        // Notes that the registration took place, so that UnInit removes the observer only if it
        // was added.
        m_observing = true;
    }
    return true;
}

bool CVXMConvertMgr::UnInit() {
    if (IUnigineProjectMgr* projects = m_observing ? ProjectMgr() : nullptr) projects->RemoveProjectObserver(this);
    m_observing = false;
    m_queue.UnInit();
    m_states.clear();
    return true;
}

void CVXMConvertMgr::addVxmProj(const QUrl& file, int nConvertType) {
    Queue(file, Kind::Vxm, nConvertType);
}

void CVXMConvertMgr::addDwgProj(const QUrl& file) {
    Queue(file, Kind::Dwg, 0);
}

void CVXMConvertMgr::addFBXProj(const QUrl& file) {
    Queue(file, Kind::Fbx, 0);
}

void CVXMConvertMgr::Queue(const QUrl& file, Kind kind, int nConvertType) {
    if (file.isEmpty()) return;
    const QString uid = NewUid();
    const QString path = FilePath(file);
    auto* state = new State(this);
    state->setUid(uid);
    // baseName() stops at the first dot: "/in/tower.v2.fbx" gives "tower".
    state->setName(QFileInfo(path).baseName());
    state->setConvertState(ConvertState::Waiting);
    // In the attached info, first is the GUID of the target project and byte the pending
    // Operation; second and third are filled only for a replacement, with the uid and name of the
    // old model.
    state->attathInfo()->first = m_mainProjectGuid;
    state->attathInfo()->byte = kAdd;
    // A DWG or FBX state is marked as not being project data, which keeps it out of updateList()
    // even after it has converted.
    if (kind == Kind::Vxm)
        state->setIsLevelModel(nConvertType != 0);
    else
        state->setIsVXMProj(false);
    // Filed before the queue learns the uid, because onReadyConvertVxm drops a report whose uid it
    // can't find.
    m_states.insert(uid, state);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (kind) {
    case Kind::Vxm: m_queue.ConvertVxm(uid, absolute, nConvertType); break;
    case Kind::Dwg: m_queue.ConvertDwg(uid, absolute); break;
    case Kind::Fbx: m_queue.ConvertFBX(uid, absolute); break;
    }
    emit projListChanged();
    emit isConvertChanged();
}

void CVXMConvertMgr::updateVxmProj(const QUrl& file, const QString& vxmGuid, int nConvertType) {
    if (file.isEmpty()) {
        qInfo() << "file not exist " << file.toString();
        return;
    }
    // The state object of the old model is reused rather than replaced. If model A is updated and
    // the new uid is B, the entry moves from key A to key B with A kept in second, and success
    // later leads to ReplaceModel(project, A, B).
    State* state = m_states.value(vxmGuid);
    if (!state) {
        qInfo() << "vxm proj not exist" << vxmGuid;
        return;
    }
    const QString newUid = NewUid();
    const QString path = FilePath(file);
    state->setConvertState(ConvertState::Waiting);
    // The old uid and name must be saved here, before setUid and setName below overwrite them.
    state->attathInfo()->second = state->uid();
    state->attathInfo()->third = state->name();
    state->attathInfo()->byte = kReplace;
    // A state made by ReloadModels carries no project yet and gets the main one; a state from an
    // earlier conversion keeps its own target.
    if (state->attathInfo()->first.isEmpty()) state->attathInfo()->first = m_mainProjectGuid;
    state->setIsLevelModel(nConvertType != 0);
    state->setUid(newUid);
    state->setName(QFileInfo(path).baseName());
    m_states.remove(vxmGuid);
    m_states.insert(newUid, state);
    emit projListChanged();
    emit updateListChanged();
    // The old model leaves the list at once, so it can't be picked there again while its
    // replacement is converting.
    m_updateList->remove(vxmGuid);
    m_queue.ConvertVxm(newUid, QFileInfo(path).absoluteFilePath(), nConvertType);
    emit isConvertChanged();
}

void CVXMConvertMgr::cancelConvert(const QString& uid) {
    State* state = m_states.value(uid);
    if (!state || state->attathInfo()->byte == kNothing) return;
    // Cleared before the queue is told, so that whatever it still reports for this uid fails the
    // operation check in onReadyConvertVxm: nothing is added and no failure box appears.
    state->attathInfo()->byte = kNothing;
    state->setConvertState(ConvertState::ConvertFailed);
    m_queue.CancelConvert(uid);
    m_reasons.remove(uid);
    emit isConvertChanged();
}

void CVXMConvertMgr::onReadyConvertVxm(const QString& vxmProj, const QString&, int state) {
    State* found = m_states.value(vxmProj);
    if (!found) {
        qWarning() << "not found state with " << vxmProj;
        return;
    }
    const quint8 operation = found->attathInfo()->byte;
    // kNothing means that the conversion has ended or was cancelled, or that the state stands for
    // a model loaded with the project; a report must not change such a state.
    if (operation != kAdd && operation != kReplace) return;
    found->setConvertState(ConvertState(state));
    if (state == int(ConvertState::Converted)) {
        // Cleared before Apply, so that a repeated report can't add or replace the model twice;
        // Apply works with the copy read above.
        found->attathInfo()->byte = kNothing;
        Apply(*found, operation);
        emit isConvertChanged();
        // Sent after Apply, which may have turned the state to ConvertFailed, so that readers of
        // updateList() see the final result.
        emit updateListChanged();
        return;
    }
    if (state == int(ConvertState::ConvertFailed)) {
        found->attathInfo()->byte = kNothing;
        // take() also removes the reason, so it is shown once; without a stored reason it gives an
        // empty text and the box names only the model.
        ShowFailure(*found, m_reasons.take(vxmProj));
    }
}

bool CVXMConvertMgr::Apply(State& state, quint8 operation) {
    IUnigineProjectMgr* projects = ProjectMgr();
    if (!projects) return false;
    // The project the conversion was queued for, not whichever is open now;
    // the main project of now when none was open then.
    const QString project = state.attathInfo()->first.isEmpty() ? m_mainProjectGuid : state.attathInfo()->first;
    const bool applied =
        operation == kReplace
            ? projects->ReplaceModel(project, state.attathInfo()->second, state.uid(),
                                     QCoreApplication::applicationDirPath() + QStringLiteral("/data"))
            : projects->AddModel(project, state.uid(), QString());
    if (applied) return true;
    // A converted model that the project did not accept counts as failed: the state goes back from
    // Converted, updateList() passes it over, and the reason comes from the project manager
    // instead of the converter.
    state.setConvertState(ConvertState::ConvertFailed);
    ShowFailure(state, projects->LastError());
    return false;
}

void CVXMConvertMgr::ShowFailure(const State& state, const QString& reason) const {
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    if (!boxes) return;
    QString text = state.name() + QStringLiteral(" 转换失败");
    if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
    boxes->ShowTip(QStringLiteral("提示"), text);
}

QList<QObject*> CVXMConvertMgr::projList() const {
    QList<QObject*> states;
    // The map is sorted by key, so the order follows the uids and not the order in which the files
    // were queued.
    for (State* state : m_states) states.append(state);
    return states;
}

QList<QObject*> CVXMConvertMgr::updateList() const {
    QList<QObject*> states;
    // Computed from the states on each read, separately from the rows of m_updateList; waiting,
    // running and failed conversions are left out.
    for (State* state : m_states)
        if (state->IsVXMProj() && state->convertState() == ConvertState::Converted) states.append(state);
    return states;
}

bool CVXMConvertMgr::isConverting() const {
    return m_queue.isVxmConverting();
}

void CVXMConvertMgr::initContext(QQmlContext* context) {
    // The context stores plain pointers and takes no ownership, so this object and its list model
    // must outlive their use in QML.
    context->setContextProperty(QStringLiteral("vxmConvertMgr"), this);
    context->setContextProperty(QStringLiteral("vxmUpdateModel"), m_updateList.get());
}

void CVXMConvertMgr::onProjectReady() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    // Without a main project, or with one of another type, the main GUID, the states and the
    // update list stay as they were.
    if (!main || main->GetType() != QLatin1String("BIM")) return;
    m_mainProjectGuid = main->GetGuid();
    ReloadModels(*main);
    emit projListChanged();
    emit updateListChanged();
}

void CVXMConvertMgr::ReloadModels(IServerProjectModel& mainProject) {
    // Conversions still under way keep their states, so that their end is heard.
    for (auto state = m_states.begin(); state != m_states.end();)
        state = state.value()->attathInfo()->byte == kNothing ? m_states.erase(state) : std::next(state);
    m_updateList->clear();
    QList<ZKSmartDB::IZKDBProj*> models;
    mainProject.GetBimProjects(models);
    for (ZKSmartDB::IZKDBProj* model : models) {
        if (!model) continue;
        const QString guid = ModelGuid(model);
        const QString name = QString::fromStdWString(model->GetName());
        auto* state = new State(this);
        state->setUid(guid);
        state->setName(name);
        state->setConvertState(ConvertState::Converted);
        state->setIsVXMProj(IsPackageModel(*model));
        m_states.insert(guid, state);
        m_updateList->add(guid, name);
    }
}

void CVXMConvertMgr::onProjectClosed() {
    // The states stay, so a running conversion still has its target project; only requests made
    // from now on start with an empty one.
    m_mainProjectGuid.clear();
}

void CVXMConvertMgr::OnModelAdded(const QString& projGuid, const QString& modelGuid) {
    ZKSmartDB::IZKDBProj* model = FindModel(projGuid, modelGuid);
    // A GUID not found in the project, or a model not made from a package, adds no row.
    if (!model || !IsPackageModel(*model)) return;
    m_updateList->add(modelGuid, QString::fromStdWString(model->GetName()));
    emit updateListChanged();
}

void CVXMConvertMgr::OnModelReplaced(const QString& projGuid, const QString&, const QString& newModelGuid) {
    ZKSmartDB::IZKDBProj* model = FindModel(projGuid, newModelGuid);
    if (!model) return;
    m_updateList->add(newModelGuid, QString::fromStdWString(model->GetName()));
    emit updateListChanged();
}

void CVXMConvertMgr::OnModelRemoved(const QString&, const QString& modelGuid) {
    State* state = m_states.take(modelGuid);
    if (!state) return;
    // Deletion waits for the event loop, so QML can react to projListChanged and let go of the
    // object before it disappears.
    state->deleteLater();
    m_updateList->remove(modelGuid);
    emit projListChanged();
    emit updateListChanged();
}

}  // namespace Terrix
