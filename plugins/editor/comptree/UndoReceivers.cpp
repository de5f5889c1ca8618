/*
 * Replays the editor's undo steps through the component manager or the editor's tree manager. Each
 * receiver only picks a direction: flatten and hole steps go to TakeOut or PutBack, where
 * overloads choose the provider calls by the memento's type. Drag and group steps store the state
 * found before the replay back into the memento, so their undo and redo must run in turn. The
 * receivers hold no state of their own, and the factories at the end create them by name.
 */
#include "plugins/editor/comptree/UndoReceivers.h"

#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::ICompMgr;

// These overloads give the templates one way to reach the map keys, which are the component GUIDs,
// for both memento families.
QStringList GuidsOf(const CQxsyCompMemento& step) { return step.borders.keys(); }
QStringList GuidsOf(const CTerHoleCompMemento& step) { return step.holes.keys(); }

void TakeOffProviders(ICompMgr* comps, const QString& projGuid, const CQxsyCompMemento& step) {
    comps->SetTilesBorders(projGuid, step.borders.keys());
}

void TakeOffProviders(ICompMgr* comps, const QString& projGuid, const CTerHoleCompMemento& step) {
    comps->RemoveTerrainHoles(projGuid, step.holes.keys());
}

void PutOnProviders(ICompMgr* comps, const QString& projGuid, const CQxsyCompMemento& step) {
    // Kind 1 (flatten) passes true and kind 0 (cover) passes false, so one memento class serves
    // both.
    comps->ApplyTilesBorders(projGuid, step.borders, step.kind != 0);
}

void PutOnProviders(ICompMgr* comps, const QString& projGuid, const CTerHoleCompMemento& step) {
    comps->AddTerrainHoles(projGuid, step.holes);
}

// Clears the scene selection, takes the flattening or holes off the providers, then the
// components out of the project, reversibly.
template <class M>
bool TakeOut(QORA::IMemento* memento) {
    // The cast gives null for a memento of another class and for a null pointer; the check below
    // then leaves everything unchanged.
    auto* step = dynamic_cast<M*>(memento);
    const QString projGuid = CurrentProjectGuid();
    ICompMgr* comps = FindCompMgr();
    if (!step || projGuid.isEmpty() || !comps) return false;
    // The callback is optional. It runs first, so that the selection is cleared before the
    // components it may hold are withdrawn.
    if (const auto& clear = EditorLinks().clearSceneSelection) clear();
    TakeOffProviders(comps, projGuid, *step);
    comps->WithdrawComps(GuidsOf(*step), true);
    return false;
}

// Puts the flattening or holes back on the providers and recovers the components.
template <class M>
bool PutBack(QORA::IMemento* memento) {
    auto* step = dynamic_cast<M*>(memento);
    const QString projGuid = CurrentProjectGuid();
    ICompMgr* comps = FindCompMgr();
    if (!step || projGuid.isEmpty() || !comps) return false;
    // The step is only read, so the same borders or holes can be put back after each later undo.
    PutOnProviders(comps, projGuid, *step);
    comps->RecoverComps(GuidsOf(*step), true);
    return false;
}

// An item dragged from row 0 to row 3 is recorded at row 0. Undo notes row 3 as the present place,
// moves the item to row 0 and stores row 3, which redo then uses.
bool SwapDrag(QORA::IMemento* memento) {
    auto* step = dynamic_cast<CDragMemento*>(memento);
    if (!step) return false;
    CCompMgr* trees = GetEditorCompMgr();
    // Without a recorded place or a tree manager there is nothing to move, and the record stays as
    // it is.
    if (step->record.isEmpty() || !trees) return true;
    // Must come before dragByRecord, which moves the items whose places are read here.
    DragRecord now = trees->getDragRecord(step->record);
    trees->dragByRecord(step->record);
    step->record = now;
    return true;
}

// Keeps the state before the replay in the record, so that the next replay goes the other way.
template <class M>
bool ReplayGroup(QORA::IMemento* memento, bool group) {
    auto* step = dynamic_cast<M*>(memento);
    CCompMgr* trees = GetEditorCompMgr();
    if (!step || !trees) return false;
    // Taken by the old record before either call below changes the tree; afterwards the previous
    // state could no longer be read.
    SGroupRecord now = trees->getGroupRecord(step->record);
    if (group)
        trees->groupByRecord(step->record);
    else
        trees->ungroupByRecord(step->record);
    step->record = now;
    return false;
}

}  // namespace

bool CAddQxsyCompReceiver::Undo(QORA::IMemento* memento) { return TakeOut<CAddQxsyCompMemento>(memento); }
bool CAddQxsyCompReceiver::Redo(QORA::IMemento* memento) { return PutBack<CAddQxsyCompMemento>(memento); }
bool CDelQxsyCompReceiver::Undo(QORA::IMemento* memento) { return PutBack<CDelQxsyCompMemento>(memento); }
bool CDelQxsyCompReceiver::Redo(QORA::IMemento* memento) { return TakeOut<CDelQxsyCompMemento>(memento); }
bool CAddTerHoleCompReceiver::Undo(QORA::IMemento* memento) { return TakeOut<CAddTerHoleCompMemento>(memento); }
bool CAddTerHoleCompReceiver::Redo(QORA::IMemento* memento) { return PutBack<CAddTerHoleCompMemento>(memento); }
bool CDelTerHoleCompReceiver::Undo(QORA::IMemento* memento) { return PutBack<CDelTerHoleCompMemento>(memento); }
bool CDelTerHoleCompReceiver::Redo(QORA::IMemento* memento) { return TakeOut<CDelTerHoleCompMemento>(memento); }
bool CDragReceiver::Undo(QORA::IMemento* memento) { return SwapDrag(memento); }
bool CDragReceiver::Redo(QORA::IMemento* memento) { return SwapDrag(memento); }
bool CGroupReceiver::Undo(QORA::IMemento* memento) { return ReplayGroup<CGroupMemento>(memento, false); }
bool CGroupReceiver::Redo(QORA::IMemento* memento) { return ReplayGroup<CGroupMemento>(memento, true); }
// Splitting is grouping reversed, so the flags are the opposite of those in CGroupReceiver.
bool CSplitReceiver::Undo(QORA::IMemento* memento) { return ReplayGroup<CSplitMemento>(memento, true); }
bool CSplitReceiver::Redo(QORA::IMemento* memento) { return ReplayGroup<CSplitMemento>(memento, false); }

// The factories are function-local statics, built on the first call and kept until the program
// ends. The pointers in the vector therefore stay valid, and callers must not delete them.
const std::vector<QORA::IReflectObject*>& UndoReceiverFactories() {
    using QORA::CReflectObject;
    static CReflectObject<CAddQxsyCompReceiver> addFlatten(QString::fromLatin1(kAddFlattenReceiverName));
    static CReflectObject<CDelQxsyCompReceiver> delFlatten(QString::fromLatin1(kDelFlattenReceiverName));
    static CReflectObject<CDragReceiver> drag(QString::fromLatin1(kDragReceiverName));
    static CReflectObject<CGroupReceiver> group(QString::fromLatin1(kGroupReceiverName));
    static CReflectObject<CSplitReceiver> split(QString::fromLatin1(kSplitGroupReceiverName));
    static CReflectObject<CAddTerHoleCompReceiver> addTerHole(QString::fromLatin1(kAddTerHoleReceiverName));
    static CReflectObject<CDelTerHoleCompReceiver> delTerHole(QString::fromLatin1(kDelTerHoleReceiverName));
    static const std::vector<QORA::IReflectObject*> factories = {&addFlatten, &delFlatten, &drag,      &group,
                                                                 &split,      &addTerHole, &delTerHole};
    return factories;
}

}  // namespace Terrix
