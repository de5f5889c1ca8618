#pragma once

namespace ZKSmartDB {

// Registers the importers of this module as the bodies of the project's
// import operations; the director calls it when it starts, tests may too.
void InstallProjImporters();

}  // namespace ZKSmartDB
