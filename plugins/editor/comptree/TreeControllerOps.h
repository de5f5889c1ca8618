#pragma once

#include <QItemSelectionModel>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "plugins/editor/comptree/TreeSelection.h"

class QQmlContext;
class QStandardItem;
class QStandardItemModel;

namespace QORA {
namespace UNIGINE {
class ICompObserver;
class IProjectObserver;
}  // namespace UNIGINE
}  // namespace QORA

// What the editor's tree controllers share: the selection held across a model
// reload, the item of a double click, the fly commands, the current-project
// check and the observer registration.
namespace Terrix {

// The selection model a QML value holds; null for anything else.
QItemSelectionModel* SelectionModelOf(const QVariant& value);
// The index a QML value holds; invalid when it holds none.
QModelIndex IndexOf(const QVariant& value);

// A tree's selection model and the GUIDs held while QML reloads the model.
class CHeldSelection {
public:
    QItemSelectionModel* selModel() const { return m_selModel; }
    void setSelModel(QItemSelectionModel* selModel) { m_selModel = selModel; }
    bool isHeld() const { return m_held; }
    // The GUIDs of the selected items become the held ones.
    void addSelectedIndex();
    // Setting false after true selects the held GUIDs again and forgets them.
    void setSelState(bool held);
    // After a rebuild: a held selection is selected again and released.
    void release();

private:
    QPointer<QItemSelectionModel> m_selModel;
    bool m_held = false;
    GuidSet m_guids;
};

// The item a double click names, in the model of the selection model; null without one.
QStandardItem* DoubleClickedItem(const QVariant& selModel, const QVariant& targIndex);
// Runs the business framework's command with the GUID.
void ExecGuidCommand(const char* name, const QString& guid);
// "FLYTOCOMP" for a component that is no folder or that heads a group.
void FlyToComp(const QString& guid);

// The GUID is the current project's; false without a current project.
bool IsCurrentProject(const QString& projGuid);
// The GUIDs whose component exists and is neither BIM-mode nor simplified-mode, in order.
QStringList PlainCompGuids(const QStringList& guids);
// Each existing component's item takes the component's name.
void RenameCompItems(QStandardItemModel* model, const QStringList& guids);

// The model and the controller as the two context properties.
void SetTreeContext(QQmlContext* context, const char* modelName, QObject* model, const char* controlName,
                    QObject* control);
// Joins and leaves the project manager's and (when given) the component manager's observers.
void ObserveManagers(QORA::UNIGINE::IProjectObserver* projects, QORA::UNIGINE::ICompObserver* comps);
void LeaveManagers(QORA::UNIGINE::IProjectObserver* projects, QORA::UNIGINE::ICompObserver* comps);

}  // namespace Terrix

namespace Terrix {

// The component and sub-component trees' reactions to the component manager. With
// leaveTileLists, a list naming a tile-kind component is left to the GIS tree.
void InsertAddedCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists);
void RemoveWithdrawnCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists);
void RestoreRecoveredCompItems(const QString& projGuid, const QStringList& guids, bool leaveTileLists);
// Before a move: one undo record of the components' transforms, their groups included.
void RecordTransformBeforeMove(const QStringList& guids, bool before);

}  // namespace Terrix
