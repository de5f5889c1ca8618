#include "platform/engine/SceneRevision.h"

#include "platform/engine/detail/DrawGeometry.h"
#include "platform/engine/detail/WorldIndex.h"

namespace Unigine {

// Both counts only grow, so their sum changes whenever either does.
unsigned long long getSceneRevision() {
    return detail::sceneRevisionNow() + detail::lastDrawRevision;
}

}  // namespace Unigine
