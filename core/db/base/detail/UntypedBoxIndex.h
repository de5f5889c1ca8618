/*
 * Finds pointers by the boxes they were stored with. The pointers are compared but not followed,
 * so the caller must remove one before its object goes, or queries will still return it.
 */
#pragma once

// The R-tree behind CZKDBBoxIndex, of untyped values, so that Boost.Geometry
// is compiled here once rather than in every user of the index.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/tool/geometry/CameraRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB::detail {

class UntypedBoxIndex
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    UntypedBoxIndex();
    UntypedBoxIndex(const UntypedBoxIndex& other);
    UntypedBoxIndex(UntypedBoxIndex&& other);
    UntypedBoxIndex& operator=(const UntypedBoxIndex& other);
    UntypedBoxIndex& operator=(UntypedBoxIndex&& other) noexcept;
    ~UntypedBoxIndex();

    void Insert(const void* value, const CZKIMBoundingBox& box);
    void Remove(const void* value);
    bool Contains(const void* value) const;
    std::size_t Size() const;
    // Raised by insertions, removals and Clear, so a caller can keep a query result until the
    // number differs.
    std::uint64_t Version() const;
    void Clear();
    // Both queries append to values and leave what it already holds.
    void Query(const CZKIMBoundingBox& box, std::vector<const void*>& values) const;
    void QueryFrustum(const ZKSmartTool::SZKTLFrustum& frustum, const CZKIMPosition& eye,
                      std::vector<const void*>& values) const;

private:
    struct Tree;

    std::unique_ptr<Tree> m_tree;
};

}  // namespace ZKSmartDB::detail
