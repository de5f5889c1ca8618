#pragma once

// A spatial index of values by axis-aligned box: a Boost.Geometry R-tree of
// (box, value) pairs and a map from value to box beside it
// (detail/UntypedBoxIndex.h, which keeps Boost.Geometry out of this header).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/db/base/detail/UntypedBoxIndex.h"
#include "core/tool/geometry/CameraRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB {

template <class T>
class CZKDBBoxIndex
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    // Replaces an earlier entry of the same value; an empty box is not indexed.
    void Insert(T* value, const CZKIMBoundingBox& box) { m_index.Insert(value, box); }
    void Remove(T* value) { m_index.Remove(value); }
    bool Contains(T* value) const { return m_index.Contains(value); }
    std::size_t Size() const { return m_index.Size(); }
    // Grows with every change of the contents, so an answer taken at one
    // version holds while the version stays.
    std::uint64_t Version() const { return m_index.Version(); }
    void Clear() { m_index.Clear(); }

    // Appends every value whose box meets the box, touching included.
    void Query(const CZKIMBoundingBox& box, std::vector<T*>& values) const
    {
        std::vector<const void*> found;
        m_index.Query(box, found);
        append(found, values);
    }

    // Appends the values whose box passes the frustum test, nearest box centre
    // first; the walk skips every node whose box fails it.
    void QueryFrustum(const ZKSmartTool::SZKTLFrustum& frustum, const CZKIMPosition& eye,
                      std::vector<T*>& values) const
    {
        std::vector<const void*> found;
        m_index.QueryFrustum(frustum, eye, found);
        append(found, values);
    }

private:
    static void append(const std::vector<const void*>& found, std::vector<T*>& values)
    {
        values.reserve(values.size() + found.size());
        for (const void* value : found)
            values.push_back(const_cast<T*>(static_cast<const T*>(value)));
    }

    detail::UntypedBoxIndex m_index;
};

}  // namespace ZKSmartDB
