/*
 * Shared helpers for geometry-tool tests: they write a model file, open it again for reading, make
 * a simple triangle and judge meshes. A test would call WriteZkg first and then construct
 * OpenReader on the same path. AnalyseMesh welds vertices by rounded position, then derives
 * closedness from directed edges and the volume from signed tetrahedra.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/format/CZKFTFileInStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "testing/TempDir.h"

namespace geotooltest {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

using ::TempDir;

// Writes a native model file of identified geometries and components.
inline void WriteZkg(const std::filesystem::path& file,
                     const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                     const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps)
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = L"test";
    const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(file.string(), head, identified, comps);
    // A failed ASSERT leaves only this function, which must therefore return void; the calling
    // test runs on unless it checks for the failure itself.
    ASSERT_TRUE(written) << written.reason();
}

// An open reader over a file written by WriteZkg.
struct OpenReader
{
    // Declared before the reader because the reader is given its address: members are destroyed in
    // reverse order, so the stream outlives it.
    ZKSmartFormat::CZKFTFileInStream stream;
    ZKSmartZkg::CZKLGBlockReader reader;

    explicit OpenReader(const std::filesystem::path& file)
    {
        // A constructor can't use ASSERT, which returns from the function, so a failure here is
        // recorded and construction goes on.
        EXPECT_TRUE(stream.Open(file.string()));
        EXPECT_TRUE(reader.Init(&stream, 10000, 10000));
    }
};

// Counter-clockwise seen from +z, with legs of length 1; the offset shifts it along x so that
// several can lie side by side.
inline SZKLGZkgGeoTrangle Triangle(double offset = 0.0)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{offset, 0, 0}, {offset + 1, 0, 0}, {offset, 1, 0}};
    set.indices = {0, 1, 2};
    return set;
}

inline bool IsFinite(const CZKIMPosition& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

inline bool IsFinite(const CZKIMVector& v)
{
    return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ());
}

// Shape checks of a triangle mesh by position (vertices within 1e-6 are one).
struct MeshShape
{
    bool closed = false;  // every edge meets exactly one edge running the other way
    double volume = 0.0;  // signed: positive when the triangles face outward
    int triangles = 0;    // non-degenerate ones
};

inline MeshShape AnalyseMesh(const SZKLGZkgGeoTrangle& set)
{
    auto key = [](const CZKIMPosition& p) {
        // Rounds to a grid of one millionth: x = 0.1234561 and x = 0.1234564 both give 123456 and
        // so become one vertex.
        return std::make_tuple(std::llround(p.GetX() * 1e6), std::llround(p.GetY() * 1e6), std::llround(p.GetZ() * 1e6));
    };
    std::map<std::tuple<long long, long long, long long>, int> ids;
    // emplace keeps an entry that already exists, so a known position returns its first id and a
    // new one gets the next number from 0 up.
    auto idOf = [&](const CZKIMPosition& p) { return ids.emplace(key(p), static_cast<int>(ids.size())).first->second; };
    std::map<std::pair<int, int>, int> edges;
    MeshShape shape;
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3) {
        const CZKIMPosition& a = set.positions.at(set.indices[t]);
        const CZKIMPosition& b = set.positions.at(set.indices[t + 1]);
        const CZKIMPosition& c = set.positions.at(set.indices[t + 2]);
        const int ia = idOf(a), ib = idOf(b), ic = idOf(c);
        // Two corners fell on one vertex. Such a triangle has no area, and its edges would upset
        // the pairing below.
        if (ia == ib || ib == ic || ia == ic)
            continue;
        ++shape.triangles;
        // A sixth of the triple product is the signed volume of the tetrahedron from the origin to
        // this triangle. Over a closed mesh the parts outside cancel, so an outward unit cube
        // gives 1 wherever it stands.
        shape.volume += a.AsVector() % (b.AsVector() * c.AsVector()) / 6.0;
        ++edges[{ia, ib}];
        ++edges[{ib, ic}];
        ++edges[{ic, ia}];
    }
    // A mesh without usable triangles counts as open rather than passing because there was nothing
    // to check.
    shape.closed = !edges.empty();
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            shape.closed = false;
    }
    return shape;
}

}  // namespace geotooltest
