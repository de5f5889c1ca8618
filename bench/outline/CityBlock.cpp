/*
 * Generates a test city block as triangle boxes and writes it to a model file. Sizes are worked
 * out in metres and turned into millimetres only when a box's corners are stored. The ground and
 * each building become one component apiece, with a building's shell and floor slabs merged into a
 * single triangle set.
 */
#include "bench/outline/CityBlock.h"

#include <vector>

#include "core/tool/geometry/ZkgFileWrite.h"

namespace outlinebench {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

constexpr double kMillimetres = 1000.0;
constexpr int kBlockSide = 12;
constexpr int kFloors = 16;
constexpr double kFootprint = 20.0;
constexpr double kStreet = 10.0;
constexpr double kStorey = 3.0;

// A closed box of 12 triangles, in metres.
void appendBox(SZKLGZkgGeoTrangle& set, const CZKIMPosition& low, const CZKIMPosition& high)
{
    const auto first = static_cast<std::int32_t>(set.positions.size());
    // The corner's bits choose the high or low end of x, y and z: corner 5 is high x, low y, high
    // z.
    for (int corner = 0; corner < 8; ++corner)
        set.positions.emplace_back(((corner & 1) ? high.GetX() : low.GetX()) * kMillimetres,
                                   ((corner & 2) ? high.GetY() : low.GetY()) * kMillimetres,
                                   ((corner & 4) ? high.GetZ() : low.GetZ()) * kMillimetres);
    // Two triangles per face, wound counter-clockwise seen from outside. Adding first lets several
    // boxes share one set.
    for (int index : {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5})
        set.indices.push_back(first + index);
}

// Takes the set by value so callers can move it in. Floor name and grey colour are the same for
// every component.
ZKSmartZkg::SZKLGZkgComp componentOf(const std::wstring& name, SZKLGZkgGeoTrangle set)
{
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.floorName = L"F1";
    comp.name = name;
    ZKSmartZkg::SZKLGZkgCompGeo entry;
    ZKSmartZkg::SZKLGZkgSubGeo sub;
    sub.attr.flags = ZKSmartZkg::SZKLGZkgAttr::kColor;
    sub.attr.color = ZKSmartZkg::SZKLGZkgClr(180, 180, 180, 255);
    sub.geo.trangles.push_back(std::move(set));
    entry.geo.subGeos.push_back(std::move(sub));
    comp.geos.push_back(std::move(entry));
    return comp;
}

}  // namespace

std::string writeCityBlock(const std::string& path)
{
    std::vector<ZKSmartZkg::SZKLGZkgComp> comps;
    const double side = kBlockSide * (kFootprint + kStreet);
    SZKLGZkgGeoTrangle ground;
    // The block is 12 x 30 = 360 m wide and the last building ends at 350, so the slab reaches 10
    // m beyond the buildings on every side, its top at height 0.
    appendBox(ground, {-kStreet, -kStreet, -1.0}, {side, side, 0.0});
    comps.push_back(componentOf(L"ground", std::move(ground)));
    for (int i = 0; i < kBlockSide * kBlockSide; ++i) {
        const double x = (i % kBlockSide) * (kFootprint + kStreet);
        const double y = (i / kBlockSide) * (kFootprint + kStreet);
        // Heights cycle through 17, 34 and 51 m, which makes the storeys below 1, 2 and 3 m high.
        const double height = kStorey * (kFloors + 1) * (1 + i % 3) / 3.0;
        SZKLGZkgGeoTrangle building;
        appendBox(building, {x, y, 0.0}, {x + kFootprint, y + kFootprint, height});
        const double storey = height / (kFloors + 1);
        // Slabs are 0.2 m thick and set in 0.3 m from the walls. Starting at floor 1 and ending at
        // 16 of 17 storeys keeps them clear of ground and roof: in the lowest building the top
        // slab ends at 16.2 m under a 17 m roof.
        for (int floor = 1; floor <= kFloors; ++floor)
            appendBox(building, {x + 0.3, y + 0.3, floor * storey}, {x + kFootprint - 0.3, y + kFootprint - 0.3,
                                                                     floor * storey + 0.2});
        comps.push_back(componentOf(L"building " + std::to_wstring(i), std::move(building)));
    }
    const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(path, {}, {}, comps);
    return written ? std::string() : written.reason();
}

}  // namespace outlinebench
