/*
 * Welds the vertices of a triangle set, builds a vector for pixel size estimates from the
 * projection and view matrices, and converts specular-glossiness values to metallic-roughness. The
 * three methods are independent and share no state. Welding maps the grid cells of each indexed
 * vertex to a new vertex number and replaces the set at the end, while the other two evaluate
 * closed formulas.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/detail/GridKey.h"

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartTool::detail::GridKey;
using ZKSmartTool::detail::gridCell;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// Serves both as the threshold below which a material counts as non-metal and as the leading
// coefficient of the quadratic for metallic.
constexpr double kDielectricSpecular = 0.04;
constexpr double kHalfSqrt2 = 0.7071067811;

// Position, uv and normal cells; absent parts stay at 0 and are the same for every key of one set.
using FuseKey = GridKey<8>;

// The weights add up to 1, so a grey of 0.5 in all three channels gives 0.5 back.
double perceivedBrightness(const CZKIMVector& c)
{
    return std::sqrt(0.299 * c.GetX() * c.GetX() + 0.587 * c.GetY() * c.GetY() + 0.114 * c.GetZ() * c.GetZ());
}

}  // namespace

void CZKTLGeoTool::FuserGeoTrangle(SZKLGZkgGeoTrangle& set, double tolerance)
{
    const std::size_t count = set.positions.size();
    // Uvs and normals take part if there is one per position; an array of another length is
    // ignored and does not reach the result.
    const bool withUvs = set.uvs.size() == count;
    const bool withNormals = set.normals.size() == count;
    const double cell = std::isnan(tolerance) ? 0.0 : tolerance;

    SZKLGZkgGeoTrangle fused;
    std::map<FuseKey, std::int32_t> numbers;
    for (std::int32_t index : set.indices) {
        const std::size_t i = static_cast<std::size_t>(index);
        FuseKey key;
        // The checked at() throws for an index outside the positions, a negative one included,
        // before the unchecked uv and normal accesses below. The input set is still unchanged at
        // that point.
        ZKSmartTool::detail::setPositionCells(key.cells.data(), set.positions.at(i), cell);
        if (withUvs) {
            key.cells[3] = gridCell(set.uvs[i].u, cell);
            key.cells[4] = gridCell(set.uvs[i].v, cell);
        }
        if (withNormals) {
            key.cells[5] = gridCell(set.normals[i].GetX(), cell);
            key.cells[6] = gridCell(set.normals[i].GetY(), cell);
            key.cells[7] = gridCell(set.normals[i].GetZ(), cell);
        }
        // A new key gets the next free number, a known key returns its earlier one. Indices 4 7 4
        // thus become 0 1 0, and vertices that no index uses drop out.
        const auto [it, added] = numbers.emplace(key, static_cast<std::int32_t>(fused.positions.size()));
        fused.indices.push_back(it->second);
        if (!added)
            continue;
        fused.positions.push_back(set.positions[i]);
        if (withUvs)
            fused.uvs.push_back(set.uvs[i]);
        if (withNormals)
            fused.normals.push_back(set.normals[i]);
    }
    set = std::move(fused);
}

CZKIMVector4 CZKTLGeoTool::ComputePixelSizeVector(double width, double height, const CZKIMMatrix4& projection,
                                                  const CZKIMMatrix4& view)
{
    const CZKIMMatrix4 p = projection.Transpose();
    const CZKIMMatrix4 m = view.Transpose();

    const double a = p[0][0] * width * 0.5;
    const double b = p[2][3] * width * 0.5 + width * p[2][0] * 0.5;
    const CZKIMVector s0(a * m[0][0] + m[0][2] * b, m[1][2] * b + m[1][0] * a, m[2][2] * b + m[2][0] * a);

    const double c = p[1][1] * height * 0.5;
    const double d = p[2][3] * height * 0.5 + height * p[2][1] * 0.5;
    const CZKIMVector s1(c * m[0][1] + m[0][2] * d, m[1][1] * c + m[1][2] * d, m[2][2] * d + m[2][1] * c);

    const double factor = kHalfSqrt2 / std::sqrt(s0 % s0 + s1 % s1);
    // When p[2][3] is zero, the first three components vanish and the last one is m[3][3] *
    // p[3][3] * factor, the same for every point.
    return CZKIMVector4(m[0][2] * p[2][3] * factor, m[1][2] * p[2][3] * factor, m[2][2] * p[2][3] * factor,
                        (m[3][3] * p[3][3] + m[3][2] * p[2][3]) * factor);
}

void CZKTLGeoTool::ConvertToMetallicRoughness(const CZKIMVector& diffuse, const CZKIMVector& specular,
                                              double glossiness, double& metallic, double& roughness)
{
    const double strength = std::max({specular.GetX(), specular.GetY(), specular.GetZ()});
    const double specularBrightness = perceivedBrightness(specular);
    const double diffuseBrightness = perceivedBrightness(diffuse);
    if (specularBrightness < kDielectricSpecular) {
        metallic = 0.0;
    } else {
        // Metallic is the larger root of 0.04 m² + b m + (0.04 - specularBrightness) = 0. The
        // branch guarantees a last term of at most zero, so the square root has no negative
        // argument. Black diffuse with white specular gives b = 0.92, root = 1 and metallic = 0.08
        // / 0.08 = 1.
        const double b = diffuseBrightness * (1.0 - strength) / (1.0 - kDielectricSpecular) + specularBrightness -
                         2.0 * kDielectricSpecular;
        const double root =
            std::sqrt(b * b - 4.0 * kDielectricSpecular * (kDielectricSpecular - specularBrightness));
        metallic = std::clamp((root - b) / (2.0 * kDielectricSpecular), 0.0, 1.0);
    }
    roughness = 1.0 - glossiness;
}
