/*
 * Gives the tree controllers their common steps: unpacking QML values, keeping a selection over a
 * model rebuild, running fly commands and passing component changes on to the component tree's
 * CCompMgr. Managers are looked up at each use, and a missing one turns the step into a no-op. A
 * held selection needs its order kept: addSelectedIndex() and setSelState(true) while the old
 * items exist, then release() or setSelState(false) once the new ones are in place.
 */
#include "plugins/editor/comptree/TreeControllerOps.h"

#include <QItemSelectionModel>
#include <QQmlContext>
#include <QStandardItemModel>

#include "framework/kernel/ICommandMgr.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

// Observers of the tree controllers are told after the editor's own first observers.
constexpr int kTreeObserverPriority = 5;

}  // namespace

QItemSelectionModel* SelectionModelOf(const QVariant& value) {
    // A value without an object, or with an object of another class, gives null through the cast.
    return qobject_cast<QItemSelectionModel*>(value.value<QObject*>());
}

QModelIndex IndexOf(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QModelIndex>()) return value.value<QModelIndex>();
    if (value.canConvert<QModelIndex>()) return value.value<QModelIndex>();
    return QModelIndex();
}

void CHeldSelection::addSelectedIndex() {
    if (!m_selModel) return;
    auto* model = qobject_cast<const QStandardItemModel*>(m_selModel->model());
    if (!model) return;
    // GUIDs are kept because indexes do not survive a model reload. The earlier set is dropped
    // only once a usable model is found; the returns above leave it as it was.
    m_guids.clear();
    for (const QModelIndex& index : m_selModel->selectedIndexes())
        m_guids.insert(GetItemMapValue(model->itemFromIndex(index), ItemKey::kGuid).toStdWString());
}

void CHeldSelection::setSelState(bool held) {
    // Release must come before the flag is overwritten, since it does nothing unless m_held is
    // still true.
    if (m_held && !held) release();
    m_held = held;
}

void CHeldSelection::release() {
    if (!m_held) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->syncTreeSelection(m_guids);
    // The GUIDs are forgotten even when there was no tree to select them in, so a second release
    // has no effect.
    m_guids.clear();
    m_held = false;
}

QStandardItem* DoubleClickedItem(const QVariant& selModel, const QVariant& targIndex) {
    QItemSelectionModel* selection = SelectionModelOf(selModel);
    auto* model = selection ? qobject_cast<const QStandardItemModel*>(selection->model()) : nullptr;
    const QModelIndex index = IndexOf(targIndex);
    // An index of another model is refused, as its row and parent would mean nothing in this one.
    return model && index.isValid() && index.model() == model ? model->itemFromIndex(index) : nullptr;
}

void ExecGuidCommand(const char* name, const QString& guid) {
    if (QORA::ICommandMgr* commands = QORA::GetFramework()->GetCommandMgr())
        commands->Exec(QString::fromLatin1(name), QVariant(guid));
}

void FlyToComp(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    QORA::UNIGINE::IComp* comp = comps ? comps->GetComp(guid) : nullptr;
    // A plain folder gets no flight, while a folder heading a group does. An unknown GUID runs no
    // command.
    if (comp && (!comp->IsFolder() || comp->IsGroupHead())) ExecGuidCommand("FLYTOCOMP", guid);
}

bool IsCurrentProject(const QString& projGuid) {
    const QString current = CurrentProjectGuid();
    // Without the empty check, an empty GUID would match when no project is current.
    return !current.isEmpty() && current == projGuid;
}

QStringList PlainCompGuids(const QStringList& guids) {
    QStringList plain;
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps) return plain;
    for (const QString& guid : guids) {
        QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
        if (comp && !comp->IsBimMode() && !comp->IsSimplifyMode()) plain << guid;
    }
    return plain;
}

void RenameCompItems(QStandardItemModel* model, const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps || !model) return;
    for (const QString& guid : guids)
        if (comps->GetComp(guid)) RenameCompItem(model, guid);
}

void SetTreeContext(QQmlContext* context, const char* modelName, QObject* model, const char* controlName,
                    QObject* control) {
    if (!context) return;
    // The context does not take ownership, so both objects must outlive its use of them.
    context->setContextProperty(QString::fromLatin1(modelName), QVariant::fromValue(model));
    context->setContextProperty(QString::fromLatin1(controlName), QVariant::fromValue(control));
}

void ObserveManagers(QORA::UNIGINE::IProjectObserver* projects, QORA::UNIGINE::ICompObserver* comps) {
    // The project observer is passed on untested and so must be given, while the component
    // observer may be null.
    if (QORA::UNIGINE::IUnigineProjectMgr* manager = FindProjectMgr()) manager->AddProjectObserver(projects);
    if (QORA::UNIGINE::ICompMgr* manager = FindCompMgr(); manager && comps)
        manager->AddCompObserver(comps, kTreeObserverPriority);
}

// Pass the same pair as to ObserveManagers, so that each manager removes what it was given.
void LeaveManagers(QORA::UNIGINE::IProjectObserver* projects, QORA::UNIGINE::ICompObserver* comps) {
    if (QORA::UNIGINE::IUnigineProjectMgr* manager = FindProjectMgr()) manager->RemoveProjectObserver(projects);
    if (QORA::UNIGINE::ICompMgr* manager = FindCompMgr(); manager && comps) manager->RemoveCompObserver(comps);
}

}  // namespace Terrix

namespace Terrix {

void InsertAddedCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists) {
    // One tile component is enough to leave the whole list: with leaveTileLists set, nine plain
    // GUIDs and one tile GUID insert nothing here.
    if (!IsCurrentProject(projGuid) || (leaveTileLists && ListContainsTileComp(guids))) return;
    // BIM-mode and simplified-mode components are filtered out before insertion.
    if (CCompMgr* editor = GetEditorCompMgr()) editor->insertAddedComps(PlainCompGuids(guids));
}

void RemoveWithdrawnCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists) {
    if (!IsCurrentProject(projGuid) || (leaveTileLists && ListContainsTileComp(guids))) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->removeCompItems(guids);
}

void RestoreRecoveredCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists) {
    if (!IsCurrentProject(projGuid) || (leaveTileLists && ListContainsTileComp(guids))) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->restoreCompItems(guids);
}

void RecordTransformBeforeMove(const QStringList& guids, bool before) {
    // The call after the move passes false and records nothing, so the undo record holds the
    // transforms from before it.
    if (before) RecordTransformOfComps(guids);
}

}  // namespace Terrix
