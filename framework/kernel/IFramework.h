#pragma once

#include <QString>

#include <list>

#include "framework/kernel/IAppConfig.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IFuncPlugMgr.h"
#include "framework/kernel/IMgrObject.h"

namespace QORA {

// The one framework object of a process: plug-ins, commands, configuration and
// the registry through which plug-ins find each other's managers by name.
class IFramework {
public:
    // Installs the command manager as the application's event filter and
    // registers the QML command receiver; once, after the application exists.
    virtual void Init() = 0;
    virtual IFuncPlugMgr* GetFuncPlugMgr() = 0;
    virtual ICommandMgr* GetCommandMgr() = 0;
    virtual IAppConfig* GetAppConfig() = 0;
    // Registers and starts a batch: every manager is entered, then each gets
    // Init, then each PostInit. A name already taken is replaced. Always true.
    virtual bool RegisterMgrObjects(std::list<IMgrObject*>& managers) = 0;
    // The manager registered under exactly this name, or null.
    virtual IMgrObject* GetMgrObject(const QString& name) = 0;
    // Registers and starts one manager and returns null; when its name is
    // taken, returns the registered manager and leaves the new one to the caller.
    virtual IMgrObject* RegisterMgrObject(IMgrObject* manager) = 0;
    // UnInit, destroy and forget the manager of that name; unknown names do nothing.
    virtual void UnRegisterMgrObject(const QString& name) = 0;
    virtual ~IFramework() = default;
};

// The process-wide framework object; never null.
IFramework* GetFramework();

}  // namespace QORA
