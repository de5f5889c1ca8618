/*
 * Keeps the title bar's list of open tabs and the current tab, emitting a change signal only when
 * a call changed something, and turns project guids into names by searching the open projects.
 */
#include "plugins/home/CTab.h"

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"

namespace HalvoEditor {

QString CTab::idConvertToName(QString id) const {
    if (ZKSmartDB::IZKDBProjMgr* projects = ZKSmartDB::GetIDBDirector()->GetProjMgr()) {
        const std::wstring guid = id.toStdWString();
        // Each hit refreshes the cached name, so the last one seen is still there for the fallback
        // below once the project is closed.
        for (ZKSmartDB::IZKDBProj* proj : projects->GetProjAry())
            if (proj->GetGuid().GetText() == guid) return m_names[id] = QString::fromStdWString(proj->GetName());
    }
    return m_names.value(id, id);
}

void CTab::AddTab(const QString& name) {
    if (m_tabList.contains(name)) return;
    m_tabList.append(name);
    emit tabListChanged();
}

void CTab::RemoveTab(const QString& name) {
    if (m_tabList.removeOne(name)) emit tabListChanged();
}

void CTab::SetCurrentTab(const QString& name) {
    if (name == m_currentTab) return;
    m_currentTab = name;
    emit currentTabChanged();
}

}  // namespace HalvoEditor
