#pragma once

class QString;

namespace QORA {

class IAppConfig;
class IFuncPlugMgr;

// Registers the compiled resource files of the configuration's "quickRes"
// (paths below the application folder) at the resource root; a file that
// does not register gives a debug line and is passed over.
void RegisterQuickResources(IAppConfig& config);

// Sets the properties "FullScreen" and "Margins" from the configuration and
// loads its "plugDll" libraries in order; false when one is refused (the
// later ones are not tried), with the plug-in manager's reason and, for a
// plug-in that did not start, the last warning it logged.
bool LoadTabPlugins(IAppConfig& config, IFuncPlugMgr& plugins, QString& failure);

}  // namespace QORA
