#pragma once

#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryModelResource {

using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMTransf;

// A grid of points given column by column; neighbouring columns are joined by
// quadrilaterals. Columns are closed rings by default: their last point joins
// their first (unless the two coincide).
class CZKIMMesh
{
public:
    CZKIMMesh() = default;

    void AddColPts(const std::vector<CZKIMPosition>& column) { m_columns.push_back(column); }
    const std::vector<std::vector<CZKIMPosition>>& GetColumns() const { return m_columns; }
    int CountOfCol() const { return static_cast<int>(m_columns.size()); }

    void SetClosedFlag(bool closed) { m_closed = closed; }
    bool GetClosedFlag() const { return m_closed; }

    void TransformBy(const CZKIMTransf& transf);
    bool IsEmpty() const { return m_columns.empty(); }

private:
    std::vector<std::vector<CZKIMPosition>> m_columns;
    bool m_closed = true;
};

}  // namespace GeometryModelResource
}  // namespace ZKIM
