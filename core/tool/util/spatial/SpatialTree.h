#pragma once

#include "core/tool/util/spatial/RTree.h"

namespace glm {

// The R-tree of the spatial index: 3 dimensions, at most 8 and after a split or
// removal at least 4 branches per node.
template <typename T, typename S, int Opt>
class SpatialTree : protected RTree<T, S, 3, 8, 4> {
    using Base = RTree<T, S, 3, 8, 4>;

public:
    using Entry = typename Base::Entry;

    using Base::BoxSearch;
    using Base::Insert;
    using Base::Load;
    using Base::RaySearch;
    using Base::ReadTree;
    using Base::Remove;
    using Base::RemoveAll;
    using Base::WriteTree;
};

}  // namespace glm
