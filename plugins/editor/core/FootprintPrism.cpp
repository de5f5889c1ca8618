#include "plugins/editor/core/FootprintPrism.h"

#include <algorithm>
#include <limits>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace Terrix {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// Twice the signed area in XY, positive counter-clockwise.
double RingSignedArea(const FootprintRing& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[(i + 1) % ring.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return sum;
}

FootprintRing OrientedRing(FootprintRing ring, bool counterClockwise) {
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    if ((RingSignedArea(ring) > 0) != counterClockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

int TurnOf(const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& c) {
    const double cross = (b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) - (b.GetY() - a.GetY()) * (c.GetX() - a.GetX());
    return (cross > 0) - (cross < 0);
}

bool WithinSpan(const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& p) {
    return p.GetX() <= std::max(a.GetX(), b.GetX()) && p.GetX() >= std::min(a.GetX(), b.GetX()) &&
           p.GetY() <= std::max(a.GetY(), b.GetY()) && p.GetY() >= std::min(a.GetY(), b.GetY());
}

// Segments that meet anywhere but at a shared end point.
bool SpansMeet(const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& c, const CZKIMPosition& d) {
    if (a == c || a == d || b == c || b == d) return false;
    const int abc = TurnOf(a, b, c), abd = TurnOf(a, b, d), cda = TurnOf(c, d, a), cdb = TurnOf(c, d, b);
    if (abc * abd < 0 && cda * cdb < 0) return true;
    return (abc == 0 && WithinSpan(a, b, c)) || (abd == 0 && WithinSpan(a, b, d)) || (cda == 0 && WithinSpan(c, d, a)) ||
           (cdb == 0 && WithinSpan(c, d, b));
}

bool SpanMeetsRing(const CZKIMPosition& a, const CZKIMPosition& b, const FootprintRing& ring) {
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (SpansMeet(a, b, ring[i], ring[(i + 1) % ring.size()])) return true;
    return false;
}

double PlaneDistance2(const CZKIMPosition& a, const CZKIMPosition& b) {
    const double dx = a.GetX() - b.GetX(), dy = a.GetY() - b.GetY();
    return dx * dx + dy * dy;
}

}  // namespace

bool RingContains(const FootprintRing& ring, const CZKIMPosition& point) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[j];
        if ((a.GetY() > point.GetY()) != (b.GetY() > point.GetY()) &&
            point.GetX() < (b.GetX() - a.GetX()) * (point.GetY() - a.GetY()) / (b.GetY() - a.GetY()) + a.GetX())
            inside = !inside;
    }
    return inside;
}

FootprintRing BridgeHoles(const FootprintRing& outline, const std::vector<FootprintRing>& holes) {
    FootprintRing joined = OrientedRing(outline, true);
    std::vector<FootprintRing> pending;
    for (const FootprintRing& hole : holes)
        if (hole.size() >= 3) pending.push_back(OrientedRing(hole, false));
    // Rightmost holes first, each from its rightmost corner, as ear clipping joins them.
    const auto rightmost = [](const FootprintRing& ring) {
        return std::max_element(ring.begin(), ring.end(),
                                [](const CZKIMPosition& a, const CZKIMPosition& b) { return a.GetX() < b.GetX(); }) -
               ring.begin();
    };
    std::sort(pending.begin(), pending.end(), [&](const FootprintRing& a, const FootprintRing& b) {
        return a[rightmost(a)].GetX() > b[rightmost(b)].GetX();
    });
    for (std::size_t h = 0; h < pending.size(); ++h) {
        const FootprintRing& hole = pending[h];
        const std::size_t corner = rightmost(hole);
        const CZKIMPosition& from = hole[corner];
        std::size_t best = joined.size();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < joined.size(); ++i) {
            const double distance = PlaneDistance2(joined[i], from);
            if (distance >= bestDistance || SpanMeetsRing(joined[i], from, joined)) continue;
            const bool blocked = std::any_of(pending.begin() + h, pending.end(), [&](const FootprintRing& other) {
                return SpanMeetsRing(joined[i], from, other);
            });
            if (blocked) continue;
            best = i;
            bestDistance = distance;
        }
        if (best == joined.size()) continue;
        FootprintRing spliced(joined.begin(), joined.begin() + best + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k) spliced.push_back(hole[(corner + k) % hole.size()]);
        spliced.insert(spliced.end(), joined.begin() + best, joined.end());
        joined = std::move(spliced);
    }
    return joined;
}

bool ExtrudeFootprint(const FootprintRing& ring, double height, ZKSmartZkg::SZKLGZkgCompGeo& entry) {
    ZKIM::GeometryModelResource::SGeoMeshShellData data;
    const auto transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 0, height));
    if (!ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::ExMeshShell(transf, ring, data)) return false;
    entry.kind = 1;
    entry.index.block = -1;
    entry.geo.meshes = std::move(data.meshes);
    entry.geo.shells = std::move(data.shells);
    return true;
}

}  // namespace Terrix
