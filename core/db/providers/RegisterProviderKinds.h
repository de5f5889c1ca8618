#pragma once

namespace ZKSmartDB {

// Enters the streaming providers into the scene-object factory, so that
// stored rows of their types are rebuilt, and gives the project its layer
// operations. Called once before the first project opens; later calls change nothing.
void RegisterProviderKinds();

}  // namespace ZKSmartDB
