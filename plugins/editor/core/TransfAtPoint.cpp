/*
 * Corrects a transform with one translation applied after it, so that the given point is mapped
 * onto itself.
 */
#include "plugins/editor/core/TransfAtPoint.h"

namespace Terrix {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

CZKIMTransf AdjustTransfAtPoint(const CZKIMPosition& point, const CZKIMTransf& t) {
    const CZKIMPosition moved = point * t;
    return t * ZKIM::GeometryPrimitiveResource::translate_transf(point - moved);
}

}  // namespace Terrix
