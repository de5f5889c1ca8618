/*
 * Keeps the list of models attached to each building project and brings new ones in by conversion.
 * Adding or replacing a model creates or re-keys an entry under a fresh uid and starts the
 * converter, which reports back by that uid. On success the converted model is copied into the
 * project store, the list and the floor information follow, and the store is saved. An entry's
 * action byte says what its conversion is for; while it is not NoAction, the entry counts as
 * pending.
 */
#include "plugins/home/CBimMgr.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUuid>
#include <QtDebug>

#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

using ZKSmartFormat::SZKFTGuid;

// A stored model that has a value for this parameter is not listed as a VXM model.
const std::wstring kSourceTypeParam = L"editor_import_source_type";

QString NewUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The chosen file's path: a local path, or a file URL.
QString FilePath(const QUrl& file) { return file.isLocalFile() ? file.toLocalFile() : file.toString(); }

// Gives 0 for an ordinary model, 1 for a level model and 3 for a level model with performance
// first. Without isLevelModel the second flag has no effect.
int ConvertType(bool isLevelModel, bool levelPerformanceFirst) {
    return isLevelModel ? int(levelPerformanceFirst) * 2 + 1 : 0;
}

CFloorInfoMgr* BimFloorInfo() { return CHomeApp::GetInstance().GetMgr<CFloorInfoMgr>(); }

ZKSmartDB::IZKDBProjMgr* BimProjectStore() { return ZKSmartDB::GetIDBDirector()->GetProjMgr(); }

// The BIM-attachment manager of the project opened under the root; null when any step is missing.
ZKSmartDB::IZKDBBimMgr* BimAttachments(const QString& bimGuid, const std::wstring& root) {
    ZKSmartDB::IZKDBProjMgr* store = BimProjectStore();
    ZKSmartDB::IZKDBProj* proj = store ? store->OpenProj(GuidOf(bimGuid), root) : nullptr;
    return proj ? proj->GetBimMgr() : nullptr;
}

// The attached projects that load, in the host's order.
QList<ZKSmartDB::IZKDBProj*> LoadAttachedProjs(const QString& bimGuid) {
    QList<ZKSmartDB::IZKDBProj*> attached;
    ZKSmartDB::IZKDBBimMgr* bim = BimAttachments(bimGuid, GetAppDataDir().toStdWString());
    if (!bim) return attached;
    std::vector<SZKFTGuid> guids;
    bim->GetBimProjGuidAry(guids);
    for (const SZKFTGuid& guid : guids)
        if (ZKSmartDB::IZKDBProj* proj = bim->LoadBimProj(guid)) attached.append(proj);
    return attached;
}

// Attachments are written at once, so that a home page closed later keeps them.
void SaveStore() {
    if (ZKSmartDB::IZKDBProjMgr* store = BimProjectStore()) store->SaveChange();
}

}  // namespace

// Connected before the converter starts, so that no state report can come before there is a
// receiver.
void CBimMgr::Init() {
    connect(&m_convertMgr, &VXMConvertCommon::CVXMConvertMgr::sigConvertVxmStateNty, this, &CBimMgr::onReadyConvertVxm);
    m_convertMgr.Init();
}

void CBimMgr::UnInit() {
    // The entries go first, so a report that arrives while the converter shuts down finds no entry
    // and ends in a warning.
    m_entries.clear();
    m_convertMgr.UnInit();
}

void CBimMgr::RegisterContext(QQmlContext* context) {
    qmlRegisterType<State>("CVXMConvertState", 1, 0, "VXMConvertState");
    context->setContextProperty("bimMgr", this);
}

void CBimMgr::setCurrentBimGuid(const QString& bimGuid) {
    if (m_currentBimGuid == bimGuid) return;
    m_currentBimGuid = bimGuid;
    emit currentBimGuidChanged();
}

// Uses value rather than the index operator, so asking for an unknown project gives an empty list
// without creating a map for it. The models come sorted by uid, not by name or by time added.
QList<QObject*> CBimMgr::projList() const { return m_entries.value(m_currentBimGuid).values(); }

CBimMgr::State* CBimMgr::newEntry(const QString& bimGuid, const QString& uid) {
    // The manager is the parent, so an entry taken out of the map without being deleted lives on
    // until the manager goes.
    auto* state = new State(this);
    state->setUid(uid);
    m_entries[bimGuid].insert(uid, state);
    return state;
}

void CBimMgr::add(QString bimGuid, QUrl file, bool isLevelModel, bool levelPerformanceFirst) {
    queue(bimGuid, file, Kind::Vxm, isLevelModel, levelPerformanceFirst);
}

void CBimMgr::addDwgProj(QUrl file) { queue(m_currentBimGuid, file, Kind::Dwg, false, false); }

void CBimMgr::addFBXProj(QUrl file) { queue(m_currentBimGuid, file, Kind::Fbx, false, false); }

// The entry is in the map with its action set before the conversion starts, because
// onReadyConvertVxm looks it up by uid. The same uid later names the converted model in the store.
void CBimMgr::queue(const QString& bimGuid, const QUrl& file, Kind kind, bool isLevelModel,
                    bool levelPerformanceFirst) {
    if (file.isEmpty()) return;
    const QString path = QFileInfo(FilePath(file)).absoluteFilePath();
    const QString uid = NewUid();
    State* state = newEntry(bimGuid, uid);
    // The file name up to its first dot serves as a name until the import supplies the stored one:
    // "house.v2.vxm" shows as "house".
    state->setName(QFileInfo(path).baseName());
    state->setConvertState(ConvertState::Waiting);
    state->attathInfo()->first = bimGuid;
    state->attathInfo()->byte = ImportAction;
    state->setIsLevelModel(isLevelModel);
    state->setIsVXMProj(kind == Kind::Vxm);
    emit projListChanged();
    if (kind == Kind::Vxm)
        m_convertMgr.ConvertVxm(uid, path, ConvertType(isLevelModel, levelPerformanceFirst));
    else if (kind == Kind::Dwg)
        m_convertMgr.ConvertDwg(uid, path);
    else
        m_convertMgr.ConvertFBX(uid, path);
    RefreshConverting();
}

void CBimMgr::update(QString bimGuid, QUrl file, QString vxmGuid, bool isLevelModel, bool levelPerformanceFirst) {
    if (file.isEmpty()) {
        qInfo().noquote() << "file not exist " + file.toString();
        return;
    }
    // Checked before the index operator below, which would otherwise create an empty map for an
    // unknown project.
    if (!m_entries.contains(bimGuid)) {
        qInfo().noquote() << "bim proj not exist" << bimGuid;
        return;
    }
    QMap<QString, QObject*>& models = m_entries[bimGuid];
    auto* state = qobject_cast<State*>(models.value(vxmGuid));
    if (!state) {
        qInfo().noquote() << "vxm proj not exist" << vxmGuid;
        return;
    }
    const QString path = QFileInfo(FilePath(file)).absoluteFilePath();
    const QString uid = NewUid();
    state->setConvertState(ConvertState::Waiting);
    // The old uid and name must be put aside before setUid and setName overwrite them; the old uid
    // tells the store later which model to replace.
    state->attathInfo()->second = state->uid();
    state->attathInfo()->third = state->name();
    state->attathInfo()->byte = ReplaceAction;
    state->setIsLevelModel(isLevelModel);
    state->setUid(uid);
    state->setName(QFileInfo(path).baseName());
    // The map is keyed by uid, so the same object moves from the old key to the new one. Reports
    // for the new conversion then find it, and views that hold the object keep it.
    models.remove(vxmGuid);
    models.insert(uid, state);
    emit projListChanged();
    m_convertMgr.ConvertVxm(uid, path, ConvertType(isLevelModel, levelPerformanceFirst));
    RefreshConverting();
}

void CBimMgr::onReadyConvertVxm(QString uid, QString, int state) {
    QString bimGuid;
    // The report carries a uid but no project, so all projects are searched until one contains it;
    // the user may have switched projects since the conversion began.
    for (auto project = m_entries.cbegin(); project != m_entries.cend() && bimGuid.isEmpty(); ++project)
        if (project.value().contains(uid)) bimGuid = project.key();
    auto* entry = bimGuid.isEmpty() ? nullptr : qobject_cast<State*>(m_entries[bimGuid].value(uid));
    if (!entry) {
        qWarning().noquote() << "not found state with " + uid;
        return;
    }
    const quint8 action = entry->attathInfo()->byte;
    // An entry without an action is finished or was cancelled, so a late report must not change
    // its state or attach it again.
    if (action == NoAction) return RefreshConverting();
    entry->setConvertState(ConvertState(state));
    // Both end states clear the action, so the entry stops counting as pending. The local copy
    // taken above still tells import from replacement.
    if (state == int(ConvertState::Converted) || state == int(ConvertState::ConvertFailed))
        entry->attathInfo()->byte = NoAction;
    if (state == int(ConvertState::Converted)) {
        const bool attached = action == ReplaceAction
                                  ? UpdateModelProj(bimGuid, entry->attathInfo()->second, uid, GetAppDataDir())
                                  : ImportModelProj(bimGuid, uid, GetAppDataDir());
        // A model the store did not take is no success.
        if (!attached) entry->setConvertState(ConvertState::ConvertFailed);
    }
    RefreshConverting();
}

// The converted model is found under the data folder by the uid of its conversion and copied into
// the project. The list is brought up to date before the store is saved; if the copy fails,
// neither happens.
bool CBimMgr::ImportModelProj(const QString& bimGuid, const QString& uid, const QString& dataDir) {
    ZKSmartDB::IZKDBBimMgr* bim = BimAttachments(bimGuid, std::wstring());
    if (!bim) return false;
    if (!bim->AddBimProjByCopy(GuidOf(uid), dataDir.toStdWString())) {
        qWarning().noquote() << "ImportModelProj failed " + uid;
        return false;
    }
    OnModelImported(bimGuid, uid);
    SaveStore();
    return true;
}

// Opens the project again with the data folder as root and loads the new model, so that the entry
// gets the name kept in the store. When no entry exists under the uid, one is made.
void CBimMgr::OnModelImported(const QString& bimGuid, const QString& uid) {
    ZKSmartDB::IZKDBBimMgr* bim = BimAttachments(bimGuid, GetAppDataDir().toStdWString());
    const SZKFTGuid guid = GuidOf(uid);
    ZKSmartDB::IZKDBProj* model = bim && bim->HasBimProj(guid) ? bim->LoadBimProj(guid) : nullptr;
    if (!model) return;
    auto* state = qobject_cast<State*>(m_entries[bimGuid].value(uid));
    if (!state) state = newEntry(bimGuid, uid);
    state->setUid(uid);
    state->setName(QString::fromStdWString(model->GetName()));
    state->setConvertState(ConvertState::Converted);
    emit projListChanged();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->AddVxmProj(bimGuid, uid);
}

// The entry already stands under newUid, since update moved it there before the conversion. What
// remains is to swap the models in the store and hand both uids to the floor information; a failed
// swap leaves these untouched.
bool CBimMgr::UpdateModelProj(const QString& bimGuid, const QString& oldUid, const QString& newUid,
                              const QString& dataDir) {
    ZKSmartDB::IZKDBBimMgr* bim = BimAttachments(bimGuid, std::wstring());
    if (!bim) return false;
    if (!bim->ReplaceBimProjByCopy(GuidOf(oldUid), GuidOf(newUid), dataDir.toStdWString())) {
        qWarning().noquote() << "UpdateModelProj failed " + oldUid << newUid;
        return false;
    }
    // A synchronisation during the conversion may have listed the old model again.
    if (m_entries[bimGuid].remove(oldUid)) emit projListChanged();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->UpdateVxmProj(bimGuid, oldUid, newUid);
    SaveStore();
    return true;
}

// Makes the project current and matches its entries with the store: stored models gain an entry or
// get a fresh name, then entries with no reason to stay are removed. Floor information is loaded
// last.
void CBimMgr::syncProjList(QString bimGuid) {
    setCurrentBimGuid(bimGuid);
    QMap<QString, QObject*>& models = m_entries[bimGuid];
    QStringList seen;
    for (ZKSmartDB::IZKDBProj* proj : LoadAttachedProjs(bimGuid)) {
        const QString key = TextOf(proj->GetGuid());
        const QString name = QString::fromStdWString(proj->GetName());
        auto* state = qobject_cast<State*>(models.value(key));
        if (!state) {
            // newEntry inserts into the same map that models refers to, so the loop below sees the
            // new entry as well.
            state = newEntry(bimGuid, key);
            state->setConvertState(ConvertState::Converted);
            // Decided only for new entries; those made by queue already know their kind.
            state->setIsVXMProj(proj->GetType() != L"DWG" && proj->GetParam(kSourceTypeParam).empty());
        }
        state->setName(name);
        state->setUid(key);
        seen.append(key);
    }
    // Conversions still running stay listed: their models attach once they end.
    for (const QString& key : models.keys()) {
        auto* state = qobject_cast<State*>(models.value(key));
        const bool pending = state->attathInfo()->byte != NoAction;
        // A failed entry goes even if its key was seen. After a failed replacement the entry
        // stands under the new uid and is dropped here, while the old model, if still stored, was
        // listed again above.
        if ((!seen.contains(key) && !pending) || state->convertState() == ConvertState::ConvertFailed)
            models.remove(key);
    }
    emit projListChanged();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->LoadFloorInfo(bimGuid);
}

void CBimMgr::remove(QString bimGuid, QString vxmGuid) {
    ZKSmartDB::IZKDBProjMgr* store = BimProjectStore();
    ZKSmartDB::IZKDBProj* proj = store ? store->OpenProj(GuidOf(bimGuid), std::wstring()) : nullptr;
    if (!proj) return;
    if (ZKSmartDB::IZKDBBimMgr* bim = proj->GetBimMgr()) bim->RemoveBimProj(GuidOf(vxmGuid));
    // The store is changed first, then the list and floor information, and the save comes last.
    RemoveState(bimGuid, vxmGuid);
    SaveStore();
}

void CBimMgr::RemoveState(const QString& bimGuid, const QString& vxmGuid) {
    const auto project = m_entries.find(bimGuid);
    // Stops when there was no such entry, so the signal and the floor update follow only a real
    // removal.
    if (project == m_entries.end() || !project->remove(vxmGuid)) return;
    emit projListChanged();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->RemoveVxmProj(bimGuid, vxmGuid);
}

void CBimMgr::cancle(QString bimGuid) {
    ZKSmartDB::IZKDBProjMgr* store = BimProjectStore();
    if (!store) return;
    store->CloseProj(GuidOf(bimGuid));
    // Stops the conversions of all projects, not just this one. Since this project's entries are
    // removed next, failPendingEntries then marks the pending models of the other projects as
    // failed.
    m_convertMgr.CancleAllConvert();
    m_entries.remove(bimGuid);
    failPendingEntries();
    RefreshConverting();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->RemoveFloorInfo(bimGuid);
}

void CBimMgr::ClearProj(const QString& bimGuid) {
    m_convertMgr.CancleAllConvert();
    // take removes the entries from the map before they are deleted, so the two calls that follow,
    // which walk the map, do not meet deleted objects.
    qDeleteAll(m_entries.take(bimGuid));
    failPendingEntries();
    RefreshConverting();
    if (CFloorInfoMgr* floorInfo = BimFloorInfo()) floorInfo->RemoveFloorInfo(bimGuid);
}

void CBimMgr::failPendingEntries() {
    for (const QMap<QString, QObject*>& models : qAsConst(m_entries))
        for (QObject* object : models) {
            auto* state = qobject_cast<State*>(object);
            if (state->attathInfo()->byte == NoAction) continue;
            // Clearing the action makes onReadyConvertVxm ignore a report that still arrives from
            // a cancelled conversion.
            state->attathInfo()->byte = NoAction;
            state->setConvertState(ConvertState::ConvertFailed);
        }
}

// Tells whether the selected model of the current project can be replaced: it must be a VXM model
// whose conversion is done. An unknown uid gives false.
bool CBimMgr::checkedUpdate(QString selectedGuid) {
    for (QObject* object : m_entries.value(m_currentBimGuid)) {
        auto* state = qobject_cast<State*>(object);
        if (state->uid() == selectedGuid) return state->IsVXMProj() && state->convertState() == ConvertState::Converted;
    }
    return false;
}

// Looks only at the current project, so a conversion in another one does not count. The signal is
// sent only when the answer changes, which lets callers run this after every step.
void CBimMgr::RefreshConverting() {
    bool converting = false;
    for (QObject* object : m_entries.value(m_currentBimGuid))
        converting = converting || qobject_cast<State*>(object)->attathInfo()->byte != NoAction;
    if (converting == m_isConverting) return;
    m_isConverting = converting;
    emit isConvertingChanged(converting);
}

}  // namespace HalvoEditor
