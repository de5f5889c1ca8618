#pragma once

#include <QString>
#include <QWidget>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"

namespace BIZHUB {

// The manager registered under the name as T; null when there is none.
template <class T>
T* FindMgr(const QString& name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(name));
}
template <class T>
T* FindMgr(const char* name) {
    return FindMgr<T>(QString::fromLatin1(name));
}

// The business view context; null without "BIZHOST_MGR".
IBizViewContext* FindViewContext();
// The business main window; null without "BIZHOST_MGR" or before the window exists.
QWidget* FindMainWindow();
// The GUID of the project proxy's main project, the scope of the tasks that
// work for the tab; "" without one.
QString MainProjectGuid();

}  // namespace BIZHUB
