#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/StrictOrder.h"

// Keys of tolerant vertex and edge tables. A test of |a - b| < tol is not
// transitive and so cannot order a map or a sort; instead every value is
// replaced by the number of its grid cell of width tol. Values in one cell are
// always closer than tol, values tol or more apart always fall in different
// cells; only close values on either side of a cell boundary stay apart.
namespace ZKSmartTool {
namespace detail {

// The cell of `value`; the value itself when `cell` is not positive.
inline double gridCell(double value, double cell)
{
    return cell > 0.0 ? std::floor(value / cell) : value;
}

// A fixed number of grid cells, ordered lexicographically (NaN after numbers).
template <std::size_t N>
struct GridKey
{
    std::array<double, N> cells{};

    bool operator<(const GridKey& other) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (int c = ZKSmartZkg::compareTotal(cells[i], other.cells[i]))
                return c < 0;
        return false;
    }
    bool operator==(const GridKey& other) const { return !(*this < other) && !(other < *this); }
};

// Hash consistent with GridKey equality (all NaNs alike, -0 equal to 0).
struct GridKeyHash
{
    template <std::size_t N>
    std::size_t operator()(const GridKey<N>& key) const
    {
        std::size_t hash = 0;
        for (double cell : key.cells) {
            const double canonical = std::isnan(cell) ? NAN : (cell == 0.0 ? 0.0 : cell);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &canonical, sizeof bits);
            std::uint64_t mixed = hash ^ bits;
            mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
            mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
            hash = static_cast<std::size_t>(mixed ^ (mixed >> 31)) + 0x9e3779b97f4a7c15ULL;
        }
        return hash;
    }
};

inline void setPositionCells(double* cells, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& p, double cell)
{
    cells[0] = gridCell(p.GetX(), cell);
    cells[1] = gridCell(p.GetY(), cell);
    cells[2] = gridCell(p.GetZ(), cell);
}

}  // namespace detail
}  // namespace ZKSmartTool
