// Reads arbitrary bytes as OpenStreetMap JSON: a refused text says why, and
// every building read has finite corners and cap faces that triangulate.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "plugins/editor/core/COsmBuildingParser.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

bool Finite(const CZKIMPosition& p) {
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

}  // namespace

// The shape checks run only on accepted text, shell by shell, corners first and triangulation
// after, so no shell with an infinite or NaN corner reaches the triangulator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    // The conversion returns its argument unchanged, so the corners checked below carry no
    // rounding or overflow from a projection.
    Terrix::COsmBuildingParser parser([](const CZKIMPosition& geo) { return geo; });
    if (!parser.parse(text)) {
        if (parser.error().isEmpty()) std::abort();
        return 0;
    }
    for (const auto& comp : parser.compList())
        for (const auto& entry : comp.geos)
            for (const auto& shell : entry.geo.shells) {
                for (const CZKIMPosition& p : shell.GetPoints())
                    if (!Finite(p)) std::abort();
                // Declared inside the loop, so each shell starts with an empty list; just the
                // success of the triangulation is checked, not the indices.
                std::vector<int> triangles;
                if (!ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(shell, triangles)) std::abort();
            }
    return 0;
}
