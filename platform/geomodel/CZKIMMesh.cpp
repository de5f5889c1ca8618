/*
 * Applies a transform in place to each grid point, keeping column sizes and the closed flag.
 */
#include "platform/geomodel/CZKIMMesh.h"

namespace ZKIM {
namespace GeometryModelResource {

void CZKIMMesh::TransformBy(const CZKIMTransf& transf)
{
    for (auto& column : m_columns)
        for (CZKIMPosition& p : column)
            p *= transf;
}

}  // namespace GeometryModelResource
}  // namespace ZKIM
