/*
 * Holds the framework object and its registry of managers by name. Registration enters and starts
 * managers; unregistration stops and deletes them.
 */
#include "framework/kernel/CNWCimFramework.h"

#include <QCoreApplication>
#include <QtQml>

#include "framework/kernel/CQuickCmdReceiver.h"

namespace QORA {

namespace {

CNWCimFramework framework;

}  // namespace

IFramework* GetFramework() { return &framework; }

CNWCimFramework::~CNWCimFramework() {
    // Done while both members still exist, so the plug-in manager, destroyed after the command
    // manager, keeps no dangling observer.
    m_plugMgr.RemoveObserver(&m_commandMgr);
    // Managers still registered at process end are left alone: their plug-ins
    // may already be gone.
    m_managers.clear();
}

void CNWCimFramework::Init() {
    // Without an application object the filter is skipped, but the observer and the QML type are
    // still registered.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(&m_commandMgr);
    m_plugMgr.AddObserver(&m_commandMgr);
    qmlRegisterType<CQuickCmdReceiver>("QuickCmdReceiver", 1, 0, "QuickCmdReceiver");
}

bool CNWCimFramework::RegisterMgrObjects(std::list<IMgrObject*>& managers) {
    for (IMgrObject* manager : managers)
        if (manager) m_managers[manager->GetName()] = manager;
    // Runs after the whole batch is entered, so an Init can find a manager that stands later in
    // the list.
    for (IMgrObject* manager : managers)
        if (manager) manager->Init();
    for (IMgrObject* manager : managers)
        if (manager) manager->PostInit();
    return true;
}

IMgrObject* CNWCimFramework::GetMgrObject(const QString& name) {
    const auto found = m_managers.find(name);
    return found == m_managers.end() ? nullptr : found->second;
}

IMgrObject* CNWCimFramework::RegisterMgrObject(IMgrObject* manager) {
    if (!manager) return nullptr;
    // Checked first because RegisterMgrObjects would replace the entry: a second manager named "A"
    // is neither entered nor started.
    if (IMgrObject* registered = GetMgrObject(manager->GetName())) return registered;
    std::list<IMgrObject*> one{manager};
    RegisterMgrObjects(one);
    return nullptr;
}

void CNWCimFramework::UnRegisterMgrObject(const QString& name) {
    const auto found = m_managers.find(name);
    if (found == m_managers.end()) return;
    IMgrObject* manager = found->second;
    // The entry is still in the map here, so lookups by this name succeed during UnInit.
    manager->UnInit();
    delete manager;
    // Looked up again: the manager's UnInit may have unregistered others.
    m_managers.erase(name);
}

}  // namespace QORA
