#include "platform/engine/SceneRevision.h"

#include "platform/engine/detail/DrawGeometry.h"
#include "platform/engine/detail/WorldIndex.h"

namespace Unigine {

// The counts only grow, so their sum changes whenever one does.
unsigned long long getSceneRevision() {
    return detail::sceneRevisionNow() + detail::lookRevisionNow() + detail::lastDrawRevision;
}

}  // namespace Unigine
