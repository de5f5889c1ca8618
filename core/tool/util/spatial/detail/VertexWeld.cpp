#include "core/tool/util/spatial/detail/VertexWeld.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace glm::detail {

namespace {

constexpr double kWeldTolerance = 1e-6;

// Cells of the weld tolerance's size: two matching vertices lie in the same or in
// neighbouring cells, so a lookup over the 27 cells around a vertex finds every
// candidate. Unlike a tolerant comparator this is a proper key.
struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellKeyHash {
    size_t operator()(const CellKey& k) const {
        uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= uint64_t(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

// Far-away and non-finite coordinates share the outermost cells; the exact
// comparison still tells them apart.
int64_t cellOf(double value) {
    constexpr double kLimit = 1e15;
    if (!(value > -kLimit)) return std::numeric_limits<int64_t>::min() / 2;
    if (!(value < kLimit)) return std::numeric_limits<int64_t>::max() / 2;
    return int64_t(std::floor(value / kWeldTolerance));
}

bool matches(const float* a, const float* b) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(double(a[axis]) - double(b[axis])) <= kWeldTolerance)) return false;
    }
    return true;
}

constexpr uint32_t kNoVertex = std::numeric_limits<uint32_t>::max();

}  // namespace

WeldResult WeldVertexList(const float* xyz, const uint32_t* ids, uint32_t count) {
    WeldResult result;
    result.remap.resize(count);
    std::unordered_map<CellKey, uint32_t, CellKeyHash> firstInCell;  // cell -> first kept vertex there
    std::vector<uint32_t> nextInCell;                                // kept vertex -> next one in its cell
    firstInCell.reserve(count);

    for (uint32_t v = 0; v < count; ++v) {
        const float* p = xyz + size_t(v) * 3;
        const uint32_t id = ids ? ids[v] : 0;
        const CellKey cell{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};

        uint32_t match = kNoVertex;
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = firstInCell.find({cell.x + dx, cell.y + dy, cell.z + dz});
                    if (found == firstInCell.end()) continue;
                    for (uint32_t k = found->second; k != kNoVertex; k = nextInCell[k]) {
                        const uint32_t source = result.kept[k];
                        if (k < match && (ids ? ids[source] : 0) == id &&
                            matches(p, xyz + size_t(source) * 3))
                            match = k;
                    }
                }
            }
        }
        if (match == kNoVertex) {
            match = uint32_t(result.kept.size());
            result.kept.push_back(v);
            auto [slot, inserted] = firstInCell.try_emplace(cell, match);
            nextInCell.push_back(inserted ? kNoVertex : slot->second);
            slot->second = match;
        }
        result.remap[v] = match;
    }
    return result;
}

}  // namespace glm::detail
