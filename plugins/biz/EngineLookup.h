#pragma once

#include <QString>
#include <QVariant>

#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace ZKSmartUnigine {
class IZKUNEngineMgr;
class IZKUNSceneManager;
}  // namespace ZKSmartUnigine

namespace BIZHUB {

class IProjectProxyMgr;

// The managers of the engine scene plug-in and the proxy, looked up by name; null when not registered.
QORA::UNIGINE::IUnigineProjectMgr* FindProjectMgr();
QORA::UNIGINE::ICompMgr* FindCompMgr();
QORA::UNIGINE::IUnigineContextMgr* FindContextMgr();
IProjectProxyMgr* FindProjectProxy();

// The engine context of the model database's draw manager; null without one.
ZKSmartUnigine::IZKUNEngineMgr* FindDbEngineMgr();
ZKSmartUnigine::IZKUNSceneManager* FindDbSceneManager();
// The engine manager of the context manager's engine context; null without one.
ZKSmartUnigine::IZKUNEngineMgr* FindContextEngineMgr();

// Runs a command through the kernel's command manager.
bool ExecCommand(const char* name, const QVariant& param);

}  // namespace BIZHUB
