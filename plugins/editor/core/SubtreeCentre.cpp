/*
 * Asks the component manager for the box around a component's subtree and returns its middle,
 * without testing for an empty box.
 */
#include "plugins/editor/core/SubtreeCentre.h"

#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

ZKIM::GeometryPrimitiveResource::CZKIMPosition SubtreeCentre(QORA::UNIGINE::ICompMgr& comps, const QString& guid) {
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    comps.GetSubtreeBox(guid, box);
    return box.MiddlePt();
}

}  // namespace Terrix
