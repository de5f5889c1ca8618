// Holes joined to their outline: every hole reached by a bridge that crosses
// no edge, the ring enclosing the outline's area less the holes', and work that
// grows with the corners, not with their square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "plugins/editor/core/FootprintPrism.h"
#include "testing/WorkGrowth.h"

namespace {

using Terrix::BridgeHoles;
using Terrix::FootprintRing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

FootprintRing Rectangle(double x, double y, double width, double height) {
    return {CZKIMPosition(x, y, 0), CZKIMPosition(x + width, y, 0), CZKIMPosition(x + width, y + height, 0),
            CZKIMPosition(x, y + height, 0)};
}

double SignedArea(const FootprintRing& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[(i + 1) % ring.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return sum / 2;
}

double Cross(const CZKIMPosition& o, const CZKIMPosition& a, const CZKIMPosition& b) {
    return (a.GetX() - o.GetX()) * (b.GetY() - o.GetY()) - (a.GetY() - o.GetY()) * (b.GetX() - o.GetX());
}

// Edges of the ring that cross each other inside both (bridges walked there
// and back lie on each other and do not count).
int Crossings(const FootprintRing& ring) {
    int crossings = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[(i + 1) % ring.size()];
        for (std::size_t j = i + 1; j < ring.size(); ++j) {
            const CZKIMPosition& c = ring[j];
            const CZKIMPosition& d = ring[(j + 1) % ring.size()];
            if (Cross(a, b, c) * Cross(a, b, d) < 0 && Cross(c, d, a) * Cross(c, d, b) < 0) ++crossings;
        }
    }
    return crossings;
}

// An outline of `columns` x `rows` courtyards, each a square of side 2 in a cell of 3.
struct Courtyards {
    FootprintRing outline;
    std::vector<FootprintRing> holes;
};

Courtyards Grid(int columns, int rows) {
    Courtyards block{Rectangle(0, 0, 3.0 * columns + 1, 3.0 * rows + 1), {}};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            block.holes.push_back(Rectangle(1 + 3.0 * column, 1 + 3.0 * row, 2, 2));
    return block;
}

TEST(FootprintPrism, EveryHoleIsJoinedByBridgesThatCrossNoEdge) {
    // A comb: teeth hang down between the holes, so the nearest edge to the
    // right of a hole is often not the one a straight bridge can reach.
    FootprintRing comb = {CZKIMPosition(0, 0, 0), CZKIMPosition(20, 0, 0), CZKIMPosition(20, 10, 0)};
    for (int tooth = 9; tooth >= 1; --tooth) {
        const double x = 2.0 * tooth;
        comb.insert(comb.end(), {CZKIMPosition(x + 0.5, 10, 0), CZKIMPosition(x + 0.5, 3, 0), CZKIMPosition(x, 3, 0),
                                 CZKIMPosition(x, 10, 0)});
    }
    comb.push_back(CZKIMPosition(0, 10, 0));
    std::vector<FootprintRing> combHoles;
    for (int hole = 0; hole < 9; ++hole) combHoles.push_back(Rectangle(1 + 2.0 * hole, 4 + 0.5 * (hole % 3), 0.4, 0.8));

    const Courtyards grid = Grid(6, 5);
    // Holes given clockwise or not, closed or not: all are joined the same way.
    std::vector<FootprintRing> mixed = grid.holes;
    for (std::size_t i = 0; i < mixed.size(); i += 2) std::reverse(mixed[i].begin(), mixed[i].end());
    for (std::size_t i = 1; i < mixed.size(); i += 3) mixed[i].push_back(mixed[i].front());

    const struct {
        const char* what;
        FootprintRing outline;
        std::vector<FootprintRing> holes;
    } cases[] = {
        {"a grid of courtyards", grid.outline, grid.holes},
        {"the same holes in either direction, some closed", grid.outline, mixed},
        {"holes between the teeth of a comb", comb, combHoles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FootprintRing joined = BridgeHoles(c.outline, c.holes);
        double holeArea = 0;
        std::size_t corners = c.outline.size();
        for (const FootprintRing& hole : c.holes) {
            const bool closed = hole.front() == hole.back();
            holeArea += std::fabs(SignedArea(hole));
            corners += hole.size() - (closed ? 1 : 0) + 2;
        }
        EXPECT_EQ(joined.size(), corners) << "each hole once, with a bridge there and back";
        EXPECT_NEAR(SignedArea(joined), std::fabs(SignedArea(c.outline)) - holeArea, 1e-9);
        EXPECT_EQ(Crossings(joined), 0);
    }
}

TEST(FootprintPrism, AHoleOutsideTheOutlineIsLeftOut) {
    const FootprintRing outline = Rectangle(0, 0, 10, 10);
    const FootprintRing joined = BridgeHoles(outline, {Rectangle(2, 2, 2, 2), Rectangle(20, 2, 2, 2)});
    EXPECT_EQ(joined.size(), 4u + 4u + 2u);
    EXPECT_NEAR(SignedArea(joined), 100 - 4, 1e-9);
}

// A thousand courtyards took the joining minutes before; eight times the holes
// now take about eight times the work.
TEST(FootprintPrism, JoiningGrowsWithTheHolesNotTheirSquare) {
    const auto join = [](int columns) {
        const Courtyards block = Grid(columns, 25);
        const FootprintRing joined = BridgeHoles(block.outline, block.holes);
        ASSERT_EQ(joined.size(), 4u + block.holes.size() * 6);
    };
    const double growth = workGrowth(join, 8, 64);
    EXPECT_LT(growth, 24.0) << "8 times the holes: linear work about 8 times, quadratic 64 (CPU time, not wall time)";
}

}  // namespace
