#pragma once

#include <map>

#include "framework/kernel/CAppConfig.h"
#include "framework/kernel/CCommandMgr.h"
#include "framework/kernel/CFuncPlugMgr.h"
#include "framework/kernel/IFramework.h"

namespace QORA {

// The framework object: one static instance per process, built when the
// kernel library loads. Main thread only.
class CNWCimFramework : public IFramework {
public:
    CNWCimFramework() = default;
    ~CNWCimFramework() override;
    CNWCimFramework(const CNWCimFramework&) = delete;
    CNWCimFramework& operator=(const CNWCimFramework&) = delete;

    void Init() override;
    IFuncPlugMgr* GetFuncPlugMgr() override { return &m_plugMgr; }
    ICommandMgr* GetCommandMgr() override { return &m_commandMgr; }
    IAppConfig* GetAppConfig() override { return &m_appConfig; }
    bool RegisterMgrObjects(std::list<IMgrObject*>& managers) override;
    IMgrObject* GetMgrObject(const QString& name) override;
    IMgrObject* RegisterMgrObject(IMgrObject* manager) override;
    void UnRegisterMgrObject(const QString& name) override;

private:
    // Members in construction order; destroyed in reverse.
    CFuncPlugMgr m_plugMgr;
    CCommandMgr m_commandMgr;
    CAppConfig m_appConfig;
    std::map<QString, IMgrObject*> m_managers;
};

}  // namespace QORA
