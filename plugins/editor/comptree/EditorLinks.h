#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <set>
#include <string>

#include "plugins/engine/api/ICompMgr.h"

namespace QORA {
class IMemento;
}

// What the trees ask of the managers that the editor's entry wires in: the
// project proxy, the undo manager, the editor context, the scene selector and
// the question box. An unset link means the manager is missing: the step does nothing.
namespace Terrix {

struct SEditorLinks {
    // The GUID text of the current project; empty when none is open.
    std::function<QString()> currentProjectGuid;
    // The editor context's project mode is BIM mode or the main project is current.
    std::function<bool()> bimModeOrMainProject;
    // Hands a sub-project to the editor context, which removes it at the next save.
    std::function<void(const QString&)> deferSubProjectClose;
    // Modal question with "是" and "否"; true on "是".
    std::function<bool(const QString& title, const QString& text)> question;
    // Modal notice with "是" alone.
    std::function<void(const QString& title, const QString& text)> notice;
    std::function<void(const QStringList&)> pushAdd;
    std::function<void(const QStringList&)> pushDelete;
    // Pushes one undo step through the undo manager, which owns it from then on.
    std::function<void(QORA::IMemento*)> pushMemento;
    // Empties the scene selector's selection.
    std::function<void()> clearSceneSelection;
    // The scene selector's selected component GUIDs; unset without the selector.
    std::function<std::set<std::wstring>()> selectedGuids;
    // Pushes one transform record with the current transforms of the components.
    std::function<void(const std::set<std::wstring>&)> endTransform;

    // The selection manager: a tree's selection changed (the GIS tree's when fromGis),
    // and the component tree's selection cleared under the manager's guard.
    std::function<void(const QVariant& sel, const QVariant& deSel, const QVariant& selModel, bool fromGis)>
        treeSelectionChanged;
    std::function<void()> clearComponentTreeSelection;
    // The info card: the current project's card, a GIS resource's card, a BIM-mode component's card.
    std::function<void()> showProjCard;
    std::function<void(const QString&)> showGisResourceCard;
    std::function<void(const QString&)> showBimModeCompCard;
    // The project proxy's selection mode.
    std::function<int()> projectMode;
    // The scene selector: adds and removes a named filter.
    std::function<void(const QString& name, std::function<bool(QORA::UNIGINE::IComp*)> filter)> addSelectFilter;
    std::function<void(const QString& name)> removeSelectFilter;
    // The project GUIDs kept in the current open-project record.
    std::function<QStringList()> currentProjectGuids;
    // A conversion started from the editor is still running.
    std::function<bool()> conversionRunning;
};

// The links of the process; set by the editor's entry, reset when it unloads.
SEditorLinks& EditorLinks();

// The current project's GUID text; empty without a link or project.
QString CurrentProjectGuid();

// Pushes the step through the link; without it the step is destroyed.
void PushMemento(QORA::IMemento* memento);

}  // namespace Terrix
