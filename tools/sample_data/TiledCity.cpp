/*
 * Writes a generated city as a tree of b3dm tiles, coarse boxes above and single buildings in the
 * leaves. All geometry comes from BuildingBox; block tiles, leaf boxes and the city box are unions
 * of it, so the levels agree in extent. Each b3dm file takes the same steps: startTile, adding
 * geometry, saveTile. Write goes quadrant by quadrant, leaves first, then hangs the four under the
 * root, which alone carries the transform. It stops at the first file that fails and leaves those
 * already written.
 */
#include "tools/sample_data/TiledCity.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

namespace ZKSmartDB::testing {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;
using ZKSmartTool::CZKTLGltfSence;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Buildings along a block's side. LeafCount, LeafBoxes and Write all have to divide the city by
// kLeafBlock, as leaf numbers link them.
constexpr int kLeafBlock = 5;
constexpr int kRootBlock = 10;

// The eight corners and twelve outward triangles of a box.
SZKLGZkgGeoTrangle boxTriangles(const CZKIMBoundingBox& box)
{
    const CZKIMPosition l = box.LowPt(), h = box.HighPt();
    SZKLGZkgGeoTrangle set;
    // Bits 0, 1 and 2 of the corner number pick the high x, y and z: corner 5 is high x, low y,
    // high z. The indices rely on this numbering; the first triangle, 0, 2, 1, lies in the bottom
    // and faces down.
    for (int i = 0; i < 8; ++i)
        set.positions.emplace_back(i & 1 ? h.GetX() : l.GetX(), i & 2 ? h.GetY() : l.GetY(),
                                   i & 4 ? h.GetZ() : l.GetZ());
    set.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return set;
}

SZKTLMat coloured(unsigned char r, unsigned char g, unsigned char b)
{
    SZKTLMat mat;
    mat.albedoColor = ZKSmartZkg::SZKLGZkgClr(r, g, b, 255);
    return mat;
}

bool saveTile(const std::filesystem::path& file, CZKTLGltfSence& scene, const MatMap& map, std::string& error)
{
    // SaveToFile takes no path: startTile has set the target on the same scene, so it has to come
    // first. Here `file` serves the message only.
    scene.AddNodeMesh(L"tile", L"", map, false);
    if (scene.SaveToFile())
        return true;
    error = "cannot write " + file.string() + ": " + scene.GetLastError();
    return false;
}

void startTile(CZKTLGltfSence& scene, const std::filesystem::path& file)
{
    // Also makes "q3" along with the first leaf there, before the nested tileset is saved into it.
    std::filesystem::create_directories(file.parent_path());
    scene.SaveInit(L"tile", file.wstring(), file.parent_path().wstring() + L"/", L"");
}

// One box per block of `block` x `block` buildings.
bool writeBlocks(const STiledCity& city, const std::filesystem::path& file, int block, int c0, int c1, int r0,
                 int r1, const SZKTLMat& mat, std::string& error)
{
    MatMap map;
    // c1 and r1 are exclusive and cut the last blocks short: 25 rows in blocks of 10 give 10, 10
    // and 5. A box spans the gaps too, so five buildings at spacing 100 and footprint 20 make it
    // 420 wide.
    for (int r = r0; r < r1; r += block)
        for (int c = c0; c < c1; c += block) {
            CZKIMBoundingBox box;
            for (int rr = r; rr < std::min(r + block, r1); ++rr)
                for (int cc = c; cc < std::min(c + block, c1); ++cc)
                    box.AddBox(city.BuildingBox(cc, rr));
            map[mat].AddGeoTrangle(boxTriangles(box));
        }
    CZKTLGltfSence scene;
    startTile(scene, file);
    return saveTile(file, scene, map, error);
}

CZKTLCesiumTile tileOf(const CZKIMBoundingBox& box, double error, const std::wstring& uri)
{
    CZKTLCesiumTile tile;
    tile.SetBox(box);
    tile.SetGeometricError(error);
    // Children take the place of this tile instead of being drawn with it, as they show the same
    // buildings in finer form.
    tile.EnableReplaceRefine(true);
    tile.SetContentUri(uri);
    return tile;
}

}  // namespace

int STiledCity::LeafCount() const
{
    // Rounds up, so a partial block is a leaf of its own: 40 x 25 buildings give 8 x 5 = 40
    // leaves, 41 x 25 give 45.
    return ((columns + kLeafBlock - 1) / kLeafBlock) * ((rows + kLeafBlock - 1) / kLeafBlock);
}

ZKSmartFormat::SZKFTGuid STiledCity::BuildingGuid(int index)
{
    wchar_t text[40];
    // The text takes 36 characters and a terminator. The number is padded to twelve digits:
    // building 7 ends in 000000100007.
    std::swprintf(text, 40, L"0a1b2c3d-0000-4000-8000-%012d", 100000 + index);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

CZKIMBoundingBox STiledCity::BuildingBox(int column, int row) const
{
    // Centres the grid on the origin: of 40 columns, column 0 lies at (0 - 19.5) * 100 = -1950.
    const double x = (column - (columns - 1) / 2.0) * spacing;
    const double y = (row - (rows - 1) / 2.0) * spacing;
    const double half = footprint / 2;
    // Heights run from 10 to 49 and depend on the place alone, so every run gives the same city:
    // column 3, row 2 gives 10 + 47 % 40 = 17.
    const double top = 10.0 + ((column * 7 + row * 13) % 40);
    return CZKIMBoundingBox(CZKIMPosition(x - half, y - half, 0.0), CZKIMPosition(x + half, y + half, top));
}

CZKIMBoundingBox STiledCity::CityBox() const
{
    CZKIMBoundingBox box;
    for (const CZKIMBoundingBox& leaf : LeafBoxes())
        box.AddBox(leaf);
    return box;
}

std::vector<CZKIMBoundingBox> STiledCity::LeafBoxes() const
{
    // Row by row from the south-west. Write looks a box up as lr * leafColumns + lc, so the order
    // has to stay.
    std::vector<CZKIMBoundingBox> boxes;
    for (int r = 0; r < rows; r += kLeafBlock)
        for (int c = 0; c < columns; c += kLeafBlock) {
            CZKIMBoundingBox box;
            for (int rr = r; rr < std::min(r + kLeafBlock, rows); ++rr)
                for (int cc = c; cc < std::min(c + kLeafBlock, columns); ++cc)
                    box.AddBox(BuildingBox(cc, rr));
            boxes.push_back(box);
        }
    return boxes;
}

CZKIMTransf STiledCity::RootTransf() const
{
    if (!earthCentred)
        return CZKIMTransf();
    const double lon = longitude * M_PI / 180.0, lat = latitude * M_PI / 180.0;
    const CZKIMPosition origin =
        ZKSmartTool::GetCesiumEllipsoid()->CartographicToCartesian(CZKIMPosition(longitude, latitude, height));
    // Unit vectors at the place, for the city's x and y axes; east cross north points up, its z.
    const CZKIMVector east(-std::sin(lon), std::cos(lon), 0.0);
    const CZKIMVector north(-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat));
    return ZKIM::GeometryPrimitiveResource::coordinate_transf(origin, east, north);
}

bool STiledCity::Write(const std::filesystem::path& folder, std::string& error) const
{
    const int leafColumns = (columns + kLeafBlock - 1) / kLeafBlock;
    const int leafRows = (rows + kLeafBlock - 1) / kLeafBlock;
    const std::vector<CZKIMBoundingBox> leafBoxes = LeafBoxes();
    // Quadrants 0 to 3: south-west, south-east, north-west, north-east.
    std::vector<CZKTLCesiumTile> quadrants(4);
    CZKIMBoundingBox quadrantBoxes[4];
    int quadrantBounds[4][4];  // first and last + 1 building column and row
    for (int q = 0; q < 4; ++q) {
        // An odd middle leaf column goes east, an odd middle leaf row south: 8 x 5 leaves split
        // into 4 + 4 columns and 3 + 2 rows, 12 leaves for quadrants 0 and 1, 8 for 2 and 3.
        const int lc0 = q % 2 ? leafColumns / 2 : 0, lc1 = q % 2 ? leafColumns : leafColumns / 2;
        const int lr0 = q / 2 ? (leafRows + 1) / 2 : 0, lr1 = q / 2 ? leafRows : (leafRows + 1) / 2;
        // From leaf blocks to buildings, cut at the city's edge: quadrant 3 of 40 x 25 spans
        // columns 20 to 39 and rows 15 to 24.
        quadrantBounds[q][0] = lc0 * kLeafBlock;
        quadrantBounds[q][1] = std::min(lc1 * kLeafBlock, columns);
        quadrantBounds[q][2] = lr0 * kLeafBlock;
        quadrantBounds[q][3] = std::min(lr1 * kLeafBlock, rows);
        CZKTLCesiumTileset nested;
        for (int lr = lr0; lr < lr1; ++lr)
            for (int lc = lc0; lc < lc1; ++lc) {
                // Numbered across the whole city, so the leaves of quadrants 0 to 2 can share one
                // folder.
                const int leaf = lr * leafColumns + lc;
                const std::wstring name = L"leaf-" + std::to_wstring(leaf) + L".b3dm";
                const std::filesystem::path file = q == 3 ? folder / "q3" / name : folder / name;
                CZKTLGltfSence scene;
                startTile(scene, file);
                MatMap map;
                for (int r = lr * kLeafBlock; r < std::min((lr + 1) * kLeafBlock, rows); ++r)
                    for (int c = lc * kLeafBlock; c < std::min((lc + 1) * kLeafBlock, columns); ++c) {
                        const int index = r * columns + c;
                        // A map of its own keeps this building's triangles apart for the batch
                        // call. Merging follows, since in `map` the leaf's buildings share one
                        // material.
                        MatMap building;
                        building[coloured(230, 230, 230)].AddGeoTrangle(boxTriangles(BuildingBox(c, r)));
                        scene.DealBatchForMatMap(L"building", BuildingGuid(index).GetText(), index, L"", L"", building);
                        for (const auto& [mat, batch] : building)
                            map[mat].Merge(batch);
                    }
                if (!saveTile(file, scene, map, error))
                    return false;
                // In 3D Tiles a parent's box has to enclose its children, so it grows from theirs.
                quadrantBoxes[q].AddBox(leafBoxes[leaf]);
                // A content URI is relative to the tileset naming it. The nested tileset lies
                // beside the leaves of quadrant 3, so the bare name fits both cases. Error 0 marks
                // the finest level.
                const CZKTLCesiumTile tile = tileOf(leafBoxes[leaf], 0.0, name);
                if (q == 3)
                    nested.GetRootTile().AddSubTile(tile);
                else
                    quadrants[q].AddSubTile(tile);
            }
        const std::wstring content = L"q" + std::to_wstring(q) + L".b3dm";
        if (!writeBlocks(*this, folder / content, kLeafBlock, quadrantBounds[q][0], quadrantBounds[q][1],
                         quadrantBounds[q][2], quadrantBounds[q][3], coloured(120, 160, 220), error))
            return false;
        quadrants[q].SetBox(quadrantBoxes[q]);
        quadrants[q].SetGeometricError(quadrantError);
        quadrants[q].EnableReplaceRefine(true);
        quadrants[q].SetContentUri(content);
        if (q == 3) {
            CZKTLCesiumTile& root = nested.GetRootTile();
            root.SetBox(quadrantBoxes[q]);
            root.SetGeometricError(quadrantError);
            root.EnableReplaceRefine(true);
            if (!nested.SaveFile((folder / "q3" / "tileset.json").wstring())) {
                error = "cannot write the nested tileset";
                return false;
            }
            // Quadrant 3 gets this single child in place of its leaves; box and error repeat those
            // of the nested root it leads to.
            quadrants[q].AddSubTile(tileOf(quadrantBoxes[q], quadrantError, L"q3/tileset.json"));
        }
    }

    CZKTLCesiumTileset tileset;
    CZKTLCesiumTile& root = tileset.GetRootTile();
    CZKIMBoundingBox cityBox;
    for (const CZKIMBoundingBox& box : quadrantBoxes)
        cityBox.AddBox(box);
    root.SetBox(cityBox);
    root.SetGeometricError(rootError);
    root.EnableReplaceRefine(true);
    // Tiles below inherit the transform, also through the nested tileset, so their boxes and
    // meshes stay in city coordinates.
    root.SetTransf(RootTransf());
    if (rootContent) {
        if (!writeBlocks(*this, folder / "root.b3dm", kRootBlock, 0, columns, 0, rows, coloured(160, 160, 160), error))
            return false;
        root.SetContentUri(L"root.b3dm");
    }
    for (const CZKTLCesiumTile& quadrant : quadrants)
        root.AddSubTile(quadrant);
    // Comes last, so in a new folder "tileset.json" appears only once the tiles it names are
    // written.
    if (!tileset.SaveFile((folder / "tileset.json").wstring())) {
        error = "cannot write the tileset";
        return false;
    }
    return true;
}

}  // namespace ZKSmartDB::testing
