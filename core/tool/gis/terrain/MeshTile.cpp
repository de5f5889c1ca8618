/*
 * Turns a mesh in degrees and metres into quantized-mesh bytes and writes them to disk. The
 * encoder converts the vertices to earth-centred coordinates, derives the bounding sphere from
 * them and the occlusion point from that sphere, then writes header, vertices, triangles and edge
 * lists in the order the format fixes. The box of the geographic vertices serves both to quantize
 * positions and to find the edge vertices. EncodeQuantizedMesh gathers the bytes in memory, and
 * WriteQuantizedMesh stores them in one write.
 */
#include "core/tool/gis/terrain/MeshTile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/tool/gis/terrain/QuantizedMeshFormat.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/util/detail/NativePath.h"
#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace ctb {
namespace {

using Point = Coordinate3D<double>;
using ZKSmartSerial::CZKFTSerialWriter;

constexpr double kWgs84SemiMajorAxis = 6378137.0;
constexpr double kWgs84SemiMinorAxis = 6356752.314245179;
constexpr double kWgs84EccentricitySquared = 0.006694379990197585;
constexpr double kWgs84OneMinusEccentricitySquared = 0.9933056200098024;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Converts longitude, latitude and height to metres from the earth's centre. n is the ellipsoid's
// radius of curvature in the prime vertical; longitude 0, latitude 0, height 0 gives (6378137, 0,
// 0).
Point toEarthCentred(const Point& geographic)
{
    const double lon = geographic.x * kRadiansPerDegree;
    const double lat = geographic.y * kRadiansPerDegree;
    const double sinLat = std::sin(lat);
    const double n = kWgs84SemiMajorAxis / std::sqrt(1.0 - kWgs84EccentricitySquared * sinLat * sinLat);
    const double h = geographic.z;
    return Point((n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                 (n * kWgs84OneMinusEccentricitySquared + h) * sinLat);
}

double squaredLength(const Point& p)
{
    return p.x * p.x + p.y * p.y + p.z * p.z;
}

// Starts inside out, so the first added point sets both corners. Without any point the corners
// stay infinite, which is why the encoder handles an empty tile separately.
struct Box
{
    Point low{kInfinity, kInfinity, kInfinity};
    Point high{-kInfinity, -kInfinity, -kInfinity};

    void Add(const Point& p)
    {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    }
};

struct Sphere
{
    Point centre;
    double radius = 0;
};

// The larger of a Ritter sphere grown from the most distant axis extremes and
// the sphere around the extremes' box centre.
Sphere boundingSphere(const std::vector<Point>& points)
{
    Point lowPoint[3];
    Point highPoint[3];
    double lowValue[3] = {kInfinity, kInfinity, kInfinity};
    double highValue[3] = {-kInfinity, -kInfinity, -kInfinity};
    for (const Point& p : points) {
        for (int c = 0; c < 3; ++c) {
            // The two tests are independent, not an else-if, because the first point has to become
            // both the lowest and the highest on every axis.
            if (p[c] < lowValue[c]) {
                lowValue[c] = p[c];
                lowPoint[c] = p;
            }
            if (p[c] > highValue[c]) {
                highValue[c] = p[c];
                highPoint[c] = p;
            }
        }
    }

    int widest = 0;
    double widestSpan = squaredLength(highPoint[0] - lowPoint[0]);
    for (int c = 1; c < 3; ++c) {
        const double span = squaredLength(highPoint[c] - lowPoint[c]);
        if (span > widestSpan) {
            widest = c;
            widestSpan = span;
        }
    }
    Sphere ritter{(lowPoint[widest] + highPoint[widest]) * 0.5, std::sqrt(widestSpan) * 0.5};

    Sphere naive;
    // The extremes of the three axes usually belong to different points, so each box corner takes
    // one component from each of them.
    const Point boxLow(lowPoint[0].x, lowPoint[1].y, lowPoint[2].z);
    const Point boxHigh(highPoint[0].x, highPoint[1].y, highPoint[2].z);
    naive.centre = (boxLow + boxHigh) * 0.5;
    for (const Point& p : points)
        naive.radius = std::max(naive.radius, std::sqrt(squaredLength(p - naive.centre)));

    // Each point outside the sphere enlarges it just enough to reach the point while still holding
    // the old sphere. With radius 10 and a point at distance 14 the radius becomes 12 and the
    // centre moves 2 towards the point. The centre formula uses the new radius, so the radius must
    // be updated first.
    for (const Point& p : points) {
        const double distanceSquared = squaredLength(p - ritter.centre);
        if (distanceSquared > ritter.radius * ritter.radius) {
            const double distance = std::sqrt(distanceSquared);
            ritter.radius = (ritter.radius + distance) * 0.5;
            ritter.centre = (p * (distance - ritter.radius) + ritter.centre * ritter.radius) / distance;
        }
    }
    return ritter.radius > naive.radius ? ritter : naive;
}

// Dividing by the semi-axes turns the ellipsoid into a unit sphere, so the horizon tests below can
// use plain circle geometry.
Point toScaledSpace(const Point& p)
{
    return Point(p.x / kWgs84SemiMajorAxis, p.y / kWgs84SemiMajorAxis, p.z / kWgs84SemiMinorAxis);
}

Point cross(const Point& a, const Point& b)
{
    return Point(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double dot(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The tile's horizon occlusion point in ellipsoid-scaled space: on the ray from
// the earth's centre through the bounding-sphere centre, at the nearest
// magnitude whose horizon hides every vertex it hides. A vertex at or beyond 90
// degrees of the ray (the rim of a root tile) has no such magnitude; the point
// then stays on the ray at kFarMagnitude, hidden only in the globe's shadow.
Point horizonOcclusionPoint(const std::vector<Point>& points, const Point& sphereCentre)
{
    constexpr double kFarMagnitude = 1e9;
    const Point scaledCentre = toScaledSpace(sphereCentre);
    const double centreLength = std::sqrt(squaredLength(scaledCentre));
    // A sphere centred exactly on the earth's centre gives no direction, so the z axis stands in
    // and a division by zero is avoided.
    const Point direction = centreLength > 0 ? scaledCentre / centreLength : Point(0, 0, 1);
    double largest = 0;
    for (const Point& point : points) {
        const Point p = toScaledSpace(point);
        const double magnitude = std::sqrt(squaredLength(p));
        const Point towards = p / magnitude;
        const double cosAlpha = dot(towards, direction);
        const double sinAlpha = std::sqrt(squaredLength(cross(towards, direction)));
        // A vertex below the ellipsoid is treated as lying on it; otherwise the root for sinBeta
        // would be taken of a negative number.
        const double clamped = std::max(1.0, magnitude);
        const double cosBeta = 1.0 / clamped;
        const double sinBeta = std::sqrt(clamped * clamped - 1.0) / clamped;
        // This is cos(alpha + beta), where alpha is the angle between vertex and ray and beta the
        // angle from the vertex to its horizon. A vertex on the surface has beta 0, so at 60
        // degrees from the ray it needs a magnitude of 1 / 0.5 = 2.
        const double denominator = cosAlpha * cosBeta - sinAlpha * sinBeta;
        // The negated comparison also catches NaN, which a vertex at the earth's centre would
        // produce.
        if (!(denominator * kFarMagnitude > 1.0))
            return direction * kFarMagnitude;
        // The vertex that demands the greatest magnitude decides, since a nearer point could be
        // hidden while that vertex is still visible.
        largest = std::max(largest, 1.0 / denominator);
    }
    return direction * largest;
}

// Rounds to two decimals as "%.2f" would, then truncates toward zero: only a
// fraction of 0.995 or more carries into the integer part.
std::int32_t quantize(double scaled)
{
    // Converting NaN to an integer is undefined, so it is replaced first; the limit further down
    // does the same for values too large for 32 bits.
    if (std::isnan(scaled))
        return 0;
    const double magnitude = std::fabs(scaled);
    double whole = std::floor(magnitude);
    // Absorbs rounding errors of the scaling: 32766.9999 becomes 32767, while 12.99 stays 12.
    if (magnitude - whole > 0.995)
        whole += 1.0;
    whole = std::min(whole, double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(scaled < 0 ? -whole : whole);
}

void writePoint(CZKFTSerialWriter& writer, const Point& p)
{
    writer.WriteDouble(p.x);
    writer.WriteDouble(p.y);
    writer.WriteDouble(p.z);
}

void writeIndex(CZKFTSerialWriter& writer, std::uint32_t index, bool wide)
{
    if (wide)
        writer.WriteUInt32(index);
    else
        writer.WriteUInt16(static_cast<std::uint16_t>(index));
}

// Vertices whose component equals the bound, each once, in order of first use.
std::vector<std::uint32_t> edgeVertices(const MeshTile& tile, int component, double bound)
{
    std::vector<std::uint32_t> edge;
    std::vector<bool> taken(tile.vertices.size(), false);
    for (std::uint32_t index : tile.indices) {
        // Exact comparison works because the bound was copied from one of these same vertices by
        // the box. Vertices that no triangle uses are left out.
        if (index < tile.vertices.size() && !taken[index] && tile.vertices[index][component] == bound) {
            taken[index] = true;
            edge.push_back(index);
        }
    }
    return edge;
}

void encode(const MeshTile& tile, CZKFTSerialWriter& writer, ZKSmartFormat::CZKFTOutStream& stream)
{
    std::vector<Point> earthCentred;
    earthCentred.reserve(tile.vertices.size());
    Box earthBox;
    Box geoBox;
    for (const Point& vertex : tile.vertices) {
        earthCentred.push_back(toEarthCentred(vertex));
        earthBox.Add(earthCentred.back());
        geoBox.Add(vertex);
    }

    const bool empty = tile.vertices.empty();
    const Sphere sphere = empty ? Sphere() : boundingSphere(earthCentred);
    writePoint(writer, empty ? Point() : earthBox.low + (earthBox.high - earthBox.low) * 0.5);
    writer.WriteUInt32(empty ? 0.0f : static_cast<float>(geoBox.low.z));
    writer.WriteUInt32(empty ? 0.0f : static_cast<float>(geoBox.high.z));
    writePoint(writer, sphere.centre);
    writer.WriteDouble(sphere.radius);
    writePoint(writer, empty ? Point() : horizonOcclusionPoint(earthCentred, sphere.centre));

    const std::uint32_t vertexCount = static_cast<std::uint32_t>(tile.vertices.size());
    writer.WriteUInt32(vertexCount);
    for (int c = 0; c < 3; ++c) {
        const double origin = geoBox.low[c];
        const double span = geoBox.high[c] - geoBox.low[c];
        // An axis without extent, such as the height of a flat tile, gets factor 0, so all its
        // values become 0 instead of dividing by zero.
        const double factor = span > 0 ? quantized_mesh::kMaxValue / span : 0.0;
        std::int32_t previous = 0;
        for (const Point& vertex : tile.vertices) {
            // Each value is stored as the zigzag-coded difference from the preceding vertex,
            // beginning again from 0 on each axis. Values 100 and 97 give differences 100 and -3,
            // stored as 200 and 5.
            const std::int32_t q = quantize((vertex[c] - origin) * factor);
            writer.WriteUInt16(quantized_mesh::ZigZagEncode(q - previous));
            previous = q;
        }
    }

    // The width chosen here applies to the triangle indices and the edge lists alike. Up to this
    // point the data has 88 header bytes, 4 for the count and 6 per vertex, so an odd vertex count
    // leaves it two bytes off a 4-byte boundary.
    const bool wide = vertexCount > quantized_mesh::kMaxSmallIndexVertexCount;
    // 32-bit index data starts on a 4-byte boundary.
    if (wide)
        while (stream.Tell() % 4 != 0)
            writer.WriteUInt8(0);
    writer.WriteUInt32(static_cast<std::uint32_t>(tile.indices.size() / 3));
    // High-water-mark coding: an index is stored as its distance below the next unused one, and 0
    // means a new vertex. Triangles 0 1 2 and 2 1 3 become 0 0 0 1 2 0. Vertices must therefore be
    // numbered in the order the triangles first use them, or the unsigned subtraction wraps.
    std::uint32_t highest = 0;
    for (std::uint32_t index : tile.indices) {
        const std::uint32_t code = highest - index;
        writeIndex(writer, code, wide);
        if (code == 0)
            ++highest;
    }

    // The format expects the edges as west, south, east, north. A corner vertex belongs to two of
    // the lists.
    const std::vector<std::uint32_t> edges[4] = {
        edgeVertices(tile, 0, geoBox.low.x), edgeVertices(tile, 1, geoBox.low.y),
        edgeVertices(tile, 0, geoBox.high.x), edgeVertices(tile, 1, geoBox.high.y)};
    for (const std::vector<std::uint32_t>& edge : edges) {
        writer.WriteUInt32(static_cast<std::uint32_t>(edge.size()));
        for (std::uint32_t index : edge)
            writeIndex(writer, index, wide);
    }
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct AllocBufferReleaser
{
    // Frees only the data block, because the buffer record itself is a local variable of the
    // encoding method.
    void operator()(ZKSmartFormat::SZKFTAllocBuffer* buffer) const { std::free(buffer->data); }
};

}  // namespace

std::vector<unsigned char> MeshTile::EncodeQuantizedMesh() const
{
    ZKSmartFormat::SZKFTAllocBuffer bytes;
    // Declared before the stream and the writer, so the block is freed after both are destroyed,
    // also when encoding throws. The returned vector is a copy made before that.
    std::unique_ptr<ZKSmartFormat::SZKFTAllocBuffer, AllocBufferReleaser> release(&bytes);
    ZKSmartFormat::CZKFTAllocBufferOutStream stream(&bytes);
    CZKFTSerialWriter writer(&stream, true);
    encode(*this, writer, stream);
    const auto* data = static_cast<const unsigned char*>(bytes.data);
    return std::vector<unsigned char>(data, data + stream.Tell());
}

void MeshTile::WriteQuantizedMesh(const std::string& path) const
{
    // Opening with "wb" empties an existing file at once, so a failure after this point leaves it
    // incomplete.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(ZKSmartTool::detail::toNativePath(path).c_str(), "wb"));
    if (!file)
        throw CTBException("Failed to open file");
    const std::vector<unsigned char> bytes = EncodeQuantizedMesh();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes buffered data and can fail, so its result is checked here instead of being
    // left to the deleter. It comes first in the condition so that the file is closed even after a
    // short write.
    if (std::fclose(file.release()) != 0 || !written)
        throw CTBException("Failed to close file");
}

}  // namespace ctb
