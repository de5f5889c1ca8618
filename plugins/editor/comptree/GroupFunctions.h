#pragma once

#include <QString>
#include <QStringList>

class QStandardItem;

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

// Groups, folders and sub-projects over the components' parameters. Without the
// component manager or the component, predicates are false and actions do nothing.
// Member lists that loop back are followed once.
namespace Terrix {

QORA::UNIGINE::IComp* CompOf(const QString& guid);
// The member GUIDs of a folder's "PA_Children", empty parts dropped.
QStringList MembersOf(QORA::UNIGINE::IComp* comp);

bool IsGroupComp(const QString& guid);
bool IsOuterGroupHead(QORA::UNIGINE::IComp* comp);
bool IsOuterGroup(const QString& guid);
bool IsStandaloneComp(const QString& guid);
// A folder's members, recursively and depth first, then the component itself.
void CollectCompWithChildren(const QString& guid, QStringList& out);
bool HasSubProjects(const QString& guid);
// The outermost ancestor-or-self item whose component is a group; empty when none.
QString OuterGroupOfItem(QStandardItem* item);
void SetGroupIdDeep(const QString& guid, const QString& groupId);
void ClearGroupIdDeep(const QString& guid);
void DeleteSubProjectsDeep(const QString& guid);
bool CloseSubProject(const QString& guid, bool unlink, bool defer);
void SyncSubProjectName(const QString& guid);

}  // namespace Terrix
