#pragma once

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {
namespace detail {

// The transform whose linear part has the columns x, y, z and whose
// translation is offset: local (a, b, c) goes to a x + b y + c z + offset.
CZKIMTransf transfFromColumns(const CZKIMVector& x, const CZKIMVector& y, const CZKIMVector& z,
                              const CZKIMVector& offset);

}  // namespace detail
}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
