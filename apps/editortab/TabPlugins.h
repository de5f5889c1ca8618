#pragma once

namespace QORA {

class IAppConfig;
class IFuncPlugMgr;

// Registers the compiled resource files of the configuration's "quickRes"
// (paths below the application folder) at the resource root; a file that
// does not register gives a debug line and is passed over.
void RegisterQuickResources(IAppConfig& config);

// Sets the properties "FullScreen" and "Margins" from the configuration and
// loads its "plugDll" libraries in order; false when one is refused (the
// later ones are not tried).
bool LoadTabPlugins(IAppConfig& config, IFuncPlugMgr& plugins);

}  // namespace QORA
