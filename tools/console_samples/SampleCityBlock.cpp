/*
 * Builds a small city block as triangle meshes and writes it into one native model file. Boxes and
 * quads are joined with a colour into geometries, which become named components on one floor. The
 * tree mesh and the roof image are stored once under a name, and the tree placements and the
 * textured roof refer to them by that name. Positions and sizes follow from fixed arithmetic
 * without random values, so the block is repeatable.
 */
#include <cstdint>
#include <map>
#include <vector>

#include "core/tool/geometry/ZkgFileWrite.h"
#include "tools/console_samples/SampleInputs.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Native model files hold millimetres.
constexpr double kMetre = 1000.0;
constexpr int kWallCells = 8;  // each wall is a grid of 8 x 8 quads
const wchar_t* const kTree = L"tree";
const wchar_t* const kRoofTexture = L"roof-tiles";

// The corners go round the edge, and their direction decides which way the quad faces. It is cut
// along a-c: the second quad of a set starts at 4 and adds 4, 5, 6 and 4, 6, 7. Quads share no
// vertices.
void addQuad(SZKLGZkgGeoTrangle& set, const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& c,
             const CZKIMPosition& d)
{
    const auto first = static_cast<std::int32_t>(set.positions.size());
    set.positions.insert(set.positions.end(), {a, b, c, d});
    set.indices.insert(set.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// The six faces of a box, each split into cells x cells quads, facing outwards.
SZKLGZkgGeoTrangle box(const CZKIMPosition& low, const CZKIMPosition& high, int cells)
{
    SZKLGZkgGeoTrangle set;
    const double corner[2][3] = {{low.GetX(), low.GetY(), low.GetZ()}, {high.GetX(), high.GetY(), high.GetZ()}};
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes follow cyclically, so that u cross v points along the positive axis:
        // for y (1), u is z (2) and v is x (0).
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < cells; ++i) {
                for (int j = 0; j < cells; ++j) {
                    // Interpolates a grid corner on the face. With 16000 across 8 cells a step is
                    // 2000, so i = 3 and di = 1 lie 8000 from the low corner.
                    auto at = [&](int di, int dj) {
                        double p[3];
                        p[axis] = corner[side][axis];
                        p[u] = corner[0][u] + (corner[1][u] - corner[0][u]) * (i + di) / cells;
                        p[v] = corner[0][v] + (corner[1][v] - corner[0][v]) * (j + dj) / cells;
                        return CZKIMPosition(p[0], p[1], p[2]);
                    };
                    // On the high side the order u, then v faces up the axis; the low side swaps
                    // the two to face down it.
                    if (side == 1)
                        addQuad(set, at(0, 0), at(1, 0), at(1, 1), at(0, 1));
                    else
                        addQuad(set, at(0, 0), at(0, 1), at(1, 1), at(1, 0));
                }
            }
        }
    }
    return set;
}

SZKLGZkgAttr colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    SZKLGZkgAttr attr;
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = ZKSmartZkg::SZKLGZkgClr(red, green, blue, 255);
    return attr;
}

SZKLGZkgComp component(const std::wstring& name, SZKLGZkgGeo geo)
{
    SZKLGZkgComp comp;
    // Must equal the floor that DemoBimProject.cpp adds to the package's database.
    comp.floorName = L"F1";
    comp.name = name;
    ZKSmartZkg::SZKLGZkgCompGeo entry;
    entry.geo = std::move(geo);
    comp.geos.push_back(std::move(entry));
    return comp;
}

SZKLGZkgGeo withAttr(const SZKLGZkgAttr& attr, SZKLGZkgGeoTrangle set)
{
    ZKSmartZkg::SZKLGZkgSubGeo sub;
    sub.attr = attr;
    sub.geo.trangles.push_back(std::move(set));
    SZKLGZkgGeo geo;
    geo.subGeos.push_back(std::move(sub));
    return geo;
}

// A building of 4 m storeys: its walls and roof, and a floor slab per storey inside.
SZKLGZkgGeo building(double x, double y, int storeys, const SZKLGZkgAttr& facade, bool texturedRoof)
{
    const double size = 16 * kMetre;
    const double height = storeys * 4 * kMetre;
    // The shell is a closed box, bottom included: 6 faces x 64 quads x 2 = 768 triangles.
    SZKLGZkgGeo geo = withAttr(facade, box({x, y, 0}, {x + size, y + size, height}, kWallCells));
    SZKLGZkgGeoTrangle slabs;
    // Starts at 1 because the lowest floor is the box's bottom. Three storeys give a height of
    // 12000 and slabs at 4000 and 8000.
    for (int storey = 1; storey < storeys; ++storey) {
        const double z = storey * 4 * kMetre;
        // The slabs end 1 mm short of the walls, so they stay inside the shell without touching
        // it.
        addQuad(slabs, {x + 1, y + 1, z}, {x + size - 1, y + 1, z}, {x + size - 1, y + size - 1, z},
                {x + 1, y + size - 1, z});
    }
    geo.subGeos.push_back({colour(200, 200, 200), {}});
    geo.subGeos.back().geo.trangles.push_back(std::move(slabs));
    if (texturedRoof) {
        SZKLGZkgAttr roof = colour(180, 90, 60);
        // Added to the colour flag, so the roof carries both colour and texture.
        roof.flags |= SZKLGZkgAttr::kTexture;
        roof.texture = kRoofTexture;
        SZKLGZkgGeoTrangle tiles;
        // Lies 10 mm above the box's top face, so that the two surfaces do not coincide.
        addQuad(tiles, {x, y, height + 10}, {x + size, y, height + 10}, {x + size, y + size, height + 10},
                {x, y + size, height + 10});
        // One pair per corner, in the order of the positions. Four image widths over 16 m make one
        // image 4 m wide.
        tiles.uvs = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        geo.subGeos.push_back({roof, {}});
        geo.subGeos.back().geo.trangles.push_back(std::move(tiles));
    }
    return geo;
}

// A trunk and a crown, standing on the origin.
SZKLGZkgGeo treeMesh()
{
    SZKLGZkgGeo tree = withAttr(colour(110, 70, 40), box({-200, -200, 0}, {200, 200, 3 * kMetre}, 1));
    ZKSmartZkg::SZKLGZkgSubGeo crown;
    crown.attr = colour(40, 140, 50);
    crown.geo.trangles.push_back(box({-2 * kMetre, -2 * kMetre, 3 * kMetre}, {2 * kMetre, 2 * kMetre, 7 * kMetre}, 2));
    tree.subGeos.push_back(std::move(crown));
    return tree;
}

// 4 x 4 pixels of red and brown tiles.
SZKLGZkgGeo roofImage()
{
    ZKSmartZkg::SZKLGZkgGeoImage image;
    image.width = 4;
    image.height = 4;
    image.name = kRoofTexture;
    for (int i = 0; i < 16; ++i) {
        // Row plus column decides the shade, as on a chessboard: pixel 5 (row 1, column 1) is
        // dark, pixel 6 is light.
        const bool dark = (i / 4 + i % 4) % 2 == 0;
        image.pixels.insert(image.pixels.end(),
                            {std::uint8_t(dark ? 120 : 190), std::uint8_t(dark ? 50 : 80), 40, 255});
    }
    SZKLGZkgGeo geo;
    geo.images.push_back(std::move(image));
    return geo;
}

}  // namespace

bool WriteSampleCityBlock(const std::string& path, std::string& reason)
{
    const SZKLGZkgAttr facades[] = {colour(230, 220, 200), colour(150, 170, 190), colour(200, 120, 100)};
    std::vector<SZKLGZkgComp> comps;
    comps.push_back(component(
        L"ground", withAttr(colour(90, 90, 90), box({0, 0, -500}, {64 * kMetre, 48 * kMetre, 0}, 4))));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int index = row * 3 + column;
            // Gives varied heights without chance: indices 0 to 5 get 3, 8, 6, 4, 9 and 7 storeys.
            const int storeys = 3 + (index * 5) % 7;
            comps.push_back(component(L"building-" + std::to_wstring(index + 1),
                                      building((4 + column * 20) * kMetre, (6 + row * 20) * kMetre, storeys,
                                               facades[index % 3], index == 4)));
        }
    }
    SZKLGZkgGeo trees;
    for (int i = 0; i < 12; ++i) {
        // Six trees per long edge, at x = 2, 14, ... 62 m. With crowns reaching 2 m they stay on
        // the 64 m ground and clear of the buildings, which cover y from 6 to 42 m.
        const double x = (2 + (i % 6) * 12) * kMetre;
        const double y = (i < 6 ? 2.5 : 45.5) * kMetre;
        trees.includes.push_back({kTree, translate_transf({x, y, 0})});
    }
    comps.push_back(component(L"trees", std::move(trees)));

    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = L"sample";
    head.modelName = L"city block";
    // The names given here must be those used by the placements and the roof's texture.
    const ZKSmartTool::Status written =
        ZKSmartTool::WriteZkgFile(path, head, {{kTree, treeMesh()}, {kRoofTexture, roofImage()}}, comps);
    reason = written.reason();
    return written.ok();
}
