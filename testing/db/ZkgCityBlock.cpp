/*
 * Generates a block of box-shaped buildings and writes it as a model file. Components are built
 * floor by floor from metre dimensions, converted to millimetres as each box is cut into
 * triangles. Nothing is random, so equal settings give equal components and GUIDs, and the
 * triangle total can be worked out without building any geometry.
 */
#include "testing/db/ZkgCityBlock.h"

#include <array>
#include <map>

#include "core/tool/geometry/ZkgFileWrite.h"

namespace ZKSmartDB::testing {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// Layout is computed in metres, geometry is stored in millimetres; this factor is applied once,
// where boxes and door positions are handed over.
constexpr double kMillimetres = 1000.0;
constexpr const wchar_t* kDoor = L"door";

// One face: the corner and two edge vectors, cut into cuts x cuts squares.
void addFace(SZKLGZkgGeoTrangle& set, const CZKIMPosition& corner, const std::array<double, 3>& u,
             const std::array<double, 3>& v, int cuts)
{
    // Indices count from the start of the whole set, so each face must offset its own by the
    // points already there.
    const int first = static_cast<int>(set.positions.size());
    for (int i = 0; i <= cuts; ++i) {
        for (int j = 0; j <= cuts; ++j) {
            const double a = double(i) / cuts;
            const double b = double(j) / cuts;
            set.positions.emplace_back(corner.GetX() + a * u[0] + b * v[0], corner.GetY() + a * u[1] + b * v[1],
                                       corner.GetZ() + a * u[2] + b * v[2]);
        }
    }
    for (int i = 0; i < cuts; ++i) {
        for (int j = 0; j < cuts; ++j) {
            // Points lie in rows of cuts + 1. With 2 cuts and first = 0, square i = 1, j = 0 has p
            // = 3 and q = 6, giving triangles 3, 6, 7 and 3, 7, 4.
            const int p = first + i * (cuts + 1) + j;
            const int q = p + cuts + 1;
            // Both triangles wind so that their normal points along u x v; callers choose the
            // order of the edge vectors accordingly.
            set.indices.insert(set.indices.end(), {p, q, q + 1, p, q + 1, p + 1});
        }
    }
}

SZKLGZkgAttr colour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SZKLGZkgAttr attr;
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color.r = r;
    attr.color.g = g;
    attr.color.b = b;
    return attr;
}

// The number is split over two 16-bit fields, so 65537 gives 1 and 1. The kind enters both the
// first field and the last eight bytes, which keeps GUIDs of different kinds apart under the same
// number.
ZKSmartFormat::SZKFTGuid guidOf(std::uint32_t kind, std::uint32_t n)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.Data1 = 0x5a4b0000u + kind;
    guid.Data2 = static_cast<std::uint16_t>(n >> 16);
    guid.Data3 = static_cast<std::uint16_t>(n & 0xffff);
    for (std::size_t i = 0; i < sizeof guid.Data4; ++i)
        guid.Data4[i] = static_cast<std::uint8_t>(0xa0 + i + kind);
    // A binary GUID has no name.
    guid.text.clear();
    return guid;
}

}  // namespace

// The edge vectors of each face are ordered so that u x v points out of the box, which holds only
// while every low corner value is below its high one. Faces share no points: a box has 6 * (cuts +
// 1)^2 of them, 24 for one cut.
SZKLGZkgGeoTrangle CutBox(double x0, double y0, double z0, double x1, double y1, double z1, int cuts)
{
    SZKLGZkgGeoTrangle set;
    const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    addFace(set, CZKIMPosition(x0, y0, z0), {0, dy, 0}, {dx, 0, 0}, cuts);
    addFace(set, CZKIMPosition(x0, y0, z1), {dx, 0, 0}, {0, dy, 0}, cuts);
    addFace(set, CZKIMPosition(x0, y0, z0), {dx, 0, 0}, {0, 0, dz}, cuts);
    addFace(set, CZKIMPosition(x0, y1, z0), {0, 0, dz}, {dx, 0, 0}, cuts);
    addFace(set, CZKIMPosition(x0, y0, z0), {0, 0, dz}, {0, dy, 0}, cuts);
    addFace(set, CZKIMPosition(x1, y0, z0), {0, dy, 0}, {0, 0, dz}, cuts);
    return set;
}

std::int64_t SZkgCityBlock::TriangleCount() const
{
    // Widening before the multiplication keeps large blocks from overflowing int. The default 2 x
    // 2 x 2 block has 40 boxes and so 480 triangles; the included door is not counted.
    return std::int64_t{ComponentCount()} * 12 * cuts * cuts;
}

int SZkgCityBlock::CutsFor(std::int64_t triangles, int columns, int rows, int floors)
{
    int cuts = 1;
    // All three counts must be positive, as a product of zero never reaches a positive target. For
    // a 2 x 2 x 2 block one cut gives 480 triangles and two give 1920, so asking for 1000 returns
    // 2.
    while (std::int64_t{columns} * rows * floors * 5 * 12 * cuts * cuts < triangles)
        ++cuts;
    return cuts;
}

std::vector<SZKLGZkgComp> SZkgCityBlock::Components() const
{
    // The order must match the boxes below, since one index picks both the name and the box: four
    // walls, then the slab.
    static const std::array<const wchar_t*, 5> kParts = {L"南墙", L"北墙", L"西墙", L"东墙", L"楼板"};
    std::vector<SZKLGZkgComp> comps;
    // Runs on across all buildings and floors, so no two components share a GUID of the same kind.
    std::uint32_t serial = 0;
    const double half = footprint / 2.0;
    const double wall = 0.3;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // Building centres start at the origin. With the defaults column 1 is centred at x =
            // 40 and spans 30 to 50.
            const double cx = c * spacing;
            const double cy = r * spacing;
            for (int f = 0; f < floors; ++f) {
                const double z0 = f * floorHeight;
                const double z1 = z0 + floorHeight;
                // Each box is low x, y, z, then high x, y, z, in metres. Walls lie inside the
                // footprint, so the first one of building (0, 0) runs from y = -10 to -9.7. Walls
                // overlap at the corners and with the slab.
                const std::array<std::array<double, 6>, 5> boxes = {{
                    {cx - half, cy - half, z0, cx + half, cy - half + wall, z1},
                    {cx - half, cy + half - wall, z0, cx + half, cy + half, z1},
                    {cx - half, cy - half, z0, cx - half + wall, cy + half, z1},
                    {cx + half - wall, cy - half, z0, cx + half, cy + half, z1},
                    {cx - half, cy - half, z0, cx + half, cy + half, z0 + wall},
                }};
                for (std::size_t k = 0; k < boxes.size(); ++k) {
                    SZKLGZkgComp comp;
                    comp.floorName = L"F" + std::to_wstring(f + 1);
                    comp.floorOrder = f;
                    comp.floorLevel = z0;
                    comp.floorHeight = floorHeight;
                    comp.specialty = {sourceType, 0};
                    // Indices 0 to 3 are walls and 4 is the slab; the type, order number and
                    // colour all hang on this split.
                    comp.mainType = {k < 4 ? L"墙" : L"板", k < 4 ? 0 : 1};
                    comp.subType = {k < 4 ? L"外墙" : L"楼板", k < 4 ? 0 : 1};
                    comp.name = L"B" + std::to_wstring(c) + L"_" + std::to_wstring(r) + kParts[k];
                    comp.attr = k < 4 ? colour(200, 180, 160) : colour(120, 120, 130);
                    comp.attrGuid = guidOf(1, serial);
                    comp.bimGuid = guidOf(2, serial);
                    comp.mainCompGuid = guidOf(3, serial);
                    comp.system = {L"结构", 0};
                    ++serial;
                    const auto& b = boxes[k];
                    ZKSmartZkg::SZKLGZkgCompGeo entry;
                    entry.geo.trangles.push_back(CutBox(b[0] * kMillimetres, b[1] * kMillimetres,
                                                        b[2] * kMillimetres, b[3] * kMillimetres,
                                                        b[4] * kMillimetres, b[5] * kMillimetres, cuts));
                    // The first wall of the ground floor carries the door, which gives exactly one
                    // per building.
                    if (withInclude && k == 0 && f == 0) {
                        ZKSmartZkg::SZKLGZkgGeoInclude door;
                        door.identification = kDoor;
                        // The door's own geometry is centred on x = 0 and y = 0, so this moves it
                        // to the middle of the wall's outer face: (0, -10000, 0) for building (0,
                        // 0) with the default footprint.
                        door.transf = ZKIM::GeometryPrimitiveResource::translate_transf(
                            ZKIM::GeometryPrimitiveResource::CZKIMVector(cx * kMillimetres, (cy - half) * kMillimetres, 0.0));
                        entry.geo.includes.push_back(door);
                    }
                    comp.geos.push_back(std::move(entry));
                    comps.push_back(std::move(comp));
                }
            }
        }
    }
    return comps;
}

ZKSmartTool::Status SZkgCityBlock::Write(const std::string& path) const
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = sourceType;
    head.modelName = modelName;
    std::map<std::wstring, SZKLGZkgGeo> identified;
    // The door shape is stored once under the key that the includes name, so this condition must
    // match the one used when building components. It is 1 m wide and 2.1 m high, and its 2 cuts
    // make 48 triangles.
    if (withInclude) {
        SZKLGZkgGeo door;
        door.trangles.push_back(CutBox(-500, -100, 0, 500, 100, 2100, 2));
        identified[kDoor] = door;
    }
    return ZKSmartTool::WriteZkgFile(path, head, identified, Components());
}

}  // namespace ZKSmartDB::testing
