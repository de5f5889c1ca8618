/*
 * Copies components in two ways. copyComp clones one component and names the result with a running
 * number per source, while copyItems serves tree items that are already duplicated and gives each
 * of them its cloned component. Both rely on the map from CloneComps, read here as source GUID to
 * copy, to turn folder, group and member references to sources into references to copies.
 */
#include <QHash>
#include <QStandardItem>
#include <QStringList>

#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;
using CloneMap = QMap<QString, IComp*>;

namespace {

// Copies of one source made in this process, by source GUID.
QHash<QString, int>& CopyCounter() {
    static QHash<QString, int> counter;
    return counter;
}

// Empty when the source was not cloned, which callers take as "no copy to refer to".
QString CopyGuidOf(const CloneMap& clones, const QString& source) {
    IComp* copy = clones.value(source);
    return copy ? copy->GetGuid() : QString();
}

// Moves the copy into its source's copied group, when that group was copied.
void MoveIntoCopiedGroup(IComp* source, IComp* copy, const CloneMap& clones) {
    const QString group = CopyGuidOf(clones, source->GetGroupId());
    if (!source->GetGroupId().isEmpty() && !group.isEmpty()) copy->SetGroupId(group, true);
}

// The copies of the source's members, each moved into its copied group.
QStringList CopiedMembers(IComp* source, const CloneMap& clones) {
    QStringList copies;
    for (const QString& member : MembersOf(source)) {
        IComp* memberSource = CompOf(member);
        IComp* memberCopy = clones.value(member);
        // A member that is gone or was not cloned is left out, so the list names copies only.
        if (!memberSource || !memberCopy) continue;
        copies.append(memberCopy->GetGuid());
        MoveIntoCopiedGroup(memberSource, memberCopy, clones);
    }
    return copies;
}

// Leaves the copy without a sub-project, so deleting the copy later finds none to close.
void DropOwnReferences(IComp* copy) {
    copy->SetSubProjGuid(QString(), true);
    copy->SetBimProjectIds({});
}

}  // namespace

QString CCompTreeEditor::copyComp(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (guid.isEmpty() || !comps || !FindProjectMgr()) return {};
    const CloneMap clones = comps->CloneComps({guid}, false);
    // A source not copied before gives 0, so copies of "Wall" become "Wall_0", then "Wall_1".
    // Descendants cloned in the same call share the number.
    const int number = CopyCounter().value(guid);
    for (auto it = clones.cbegin(); it != clones.cend(); ++it) {
        IComp* source = comps->GetComp(it.key());
        IComp* copy = it.value();
        if (!source || !copy) continue;
        const QString folder = source->GetDummyParent();
        // Only the requested component stays in the source's folder. A descendant goes into the
        // copy of its folder, or gets an empty parent if that folder was not cloned.
        copy->SetDummyParent(it.key() == guid ? folder : CopyGuidOf(clones, folder), true);
        copy->SetName(source->GetName() + QStringLiteral("_%1").arg(number), true);
        DropOwnReferences(copy);
        MoveIntoCopiedGroup(source, copy, clones);
        if (!source->GetParam(CompParam::kChildren).isEmpty())
            copy->SetParam(CompParam::kChildren, CopiedMembers(source, clones).join(QLatin1Char(',')), true);
    }
    CopyCounter()[guid] = number + 1;
    return CopyGuidOf(clones, guid);
}

QStringList CCompTreeEditor::copyComps(const QString& guid, int count) {
    QStringList copies;
    if (guid.isEmpty()) return copies;
    for (int n = 0; n < count; ++n) copies.append(copyComp(guid));
    return copies;
}

void CCompTreeEditor::copyItems(const QList<QStandardItem*>& duplicated) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps || m_items.isEmpty()) return;
    QStringList sources;
    // Clones come from the selected items, not the duplicates; placeCopies pairs the two through
    // m_copyMap, which must be filled beforehand.
    for (QStandardItem* item : m_items) sources.append(GetItemMapValue(item, ItemKey::kGuid));
    placeCopies(duplicated, comps->CloneComps(sources, true));
}

void CCompTreeEditor::placeCopies(const QList<QStandardItem*>& items, const CloneMap& clones) {
    for (QStandardItem* item : items) {
        // Looked up first, because the item's temporary GUID, the key of m_copyMap, is overwritten
        // below.
        const QString sourceGuid = m_copyMap->value(GetItemMapValue(item, ItemKey::kGuid));
        IComp* copy = clones.value(sourceGuid);
        IComp* source = CompOf(sourceGuid);
        if (!copy || !source) return;
        SetItemMapValue(item, ItemKey::kGuid, copy->GetGuid());
        copy->SetDummyParent(GetItemMapValue(item->parent(), ItemKey::kGuid), true);
        copy->SetParam(CompParam::kUiOrder, QString::number(item->row()), true);
        copy->SetName(GetItemMapValue(item, ItemKey::kName), true);
        DropOwnReferences(copy);
        MoveIntoCopiedGroup(source, copy, clones);
        copy->SetParam(CompParam::kChildren, CopiedMembers(source, clones).join(QLatin1Char(',')), true);
        // Children follow their parent because each reads its folder's GUID from the parent item,
        // which must already hold the real one.
        for (int row = 0; row < item->rowCount(); ++row) placeCopies({item->child(row)}, clones);
    }
}

}  // namespace Terrix
