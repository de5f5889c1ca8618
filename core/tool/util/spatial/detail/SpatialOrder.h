#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace glm::detail {

// Reorders `items` so that each of `chunkCount` consecutive chunks, chunk c running
// from boundary(c) to boundary(c + 1), holds items lying close together: the chunks
// are halved again and again across the longest extent of their items' centres.
// centre(item, axis) gives twice the centre (min + max) on an axis; a centre that
// is not a number sorts last.
template <typename Item, typename Boundary, typename Centre>
void OrderInChunks(std::vector<Item>& items, size_t chunkCount, Boundary boundary, Centre centre) {
    const auto key = [&](const Item& item, int axis) {
        const auto c = centre(item, axis);
        return c == c ? c : std::numeric_limits<decltype(c)>::infinity();
    };
    struct Span {
        size_t first;
        size_t last;  // chunks first .. last - 1
    };
    std::vector<Span> pending{{0, chunkCount}};
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        if (span.last - span.first < 2) continue;
        const auto begin = items.begin() + std::ptrdiff_t(boundary(span.first));
        const auto end = items.begin() + std::ptrdiff_t(boundary(span.last));
        using Value = decltype(key(*begin, 0));
        Value min[3] = {key(*begin, 0), key(*begin, 1), key(*begin, 2)};
        Value max[3] = {min[0], min[1], min[2]};
        for (auto it = begin; it != end; ++it) {
            for (int axis = 0; axis < 3; ++axis) {
                const auto c = key(*it, axis);
                min[axis] = std::min(min[axis], c);
                max[axis] = std::max(max[axis], c);
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (max[a] - min[a] > max[axis] - min[axis]) axis = a;
        }
        const size_t middle = span.first + (span.last - span.first) / 2;
        std::nth_element(begin, items.begin() + std::ptrdiff_t(boundary(middle)), end,
                         [&](const Item& a, const Item& b) { return key(a, axis) < key(b, axis); });
        pending.push_back({span.first, middle});
        pending.push_back({middle, span.last});
    }
}

}  // namespace glm::detail
