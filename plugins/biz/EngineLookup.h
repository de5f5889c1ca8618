#pragma once

#include <QString>
#include <QVariant>

#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace BIZHUB {

class IProjectProxyMgr;

// The project manager of the engine scene plug-in and the proxy, looked up by name; null when not registered.
QORA::UNIGINE::IUnigineProjectMgr* FindProjectMgr();
IProjectProxyMgr* FindProjectProxy();

// The engine context of the model database's draw manager; null without one.
ZKSmartUnigine::IZKUNEngineMgr* FindDbEngineMgr();
ZKSmartUnigine::IZKUNSceneManager* FindDbSceneManager();

// Runs a command through the kernel's command manager.
bool ExecCommand(const char* name, const QVariant& param);

}  // namespace BIZHUB
