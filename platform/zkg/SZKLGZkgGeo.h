#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMBoundArc.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMMesh.h"
#include "platform/geomodel/CZKIMPolyline3D.h"
#include "platform/geomodel/CZKIMShell.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVisualPolyFaceMesh.h"
#include "platform/geomodel/CZKIMVisualShell.h"
#include "platform/zkg/SZKLGZkgAttr.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartZkg {

// A raw RGBA texture image; `pixels` holds width * height * 4 bytes row by row.
struct SZKLGZkgGeoImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::wstring name;
    std::vector<std::uint8_t> pixels;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;  // texture-coordinate transform

    SZKLGZkgGeoImage() = default;
    // Copies the pixels only when width * height * 4 is not zero.
    SZKLGZkgGeoImage(const SZKLGZkgGeoImage& other);
    SZKLGZkgGeoImage& operator=(const SZKLGZkgGeoImage& other);
    SZKLGZkgGeoImage(SZKLGZkgGeoImage&&) = default;
    SZKLGZkgGeoImage& operator=(SZKLGZkgGeoImage&&) = default;

    std::uint64_t PixelByteCount() const { return std::uint64_t{width} * height * 4; }
};

// An encoded texture image ("png" or "jpg" in `format`); `data` holds `size` bytes.
struct SZKLGZkgGeoImageStream
{
    std::wstring name;
    std::wstring format;
    std::wstring text;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> data;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;

    SZKLGZkgGeoImageStream() = default;
    // Copies the data only when `size` is not zero.
    SZKLGZkgGeoImageStream(const SZKLGZkgGeoImageStream& other);
    SZKLGZkgGeoImageStream& operator=(const SZKLGZkgGeoImageStream& other);
    SZKLGZkgGeoImageStream(SZKLGZkgGeoImageStream&&) = default;
    SZKLGZkgGeoImageStream& operator=(SZKLGZkgGeoImageStream&&) = default;
};

// A circle of `radius` swept along the centre line `points`.
struct SZKLGZkgGeoPipe
{
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> points;
    double radius = 0.0;
    double auxValue = 0.0;  // carried, never read
};

// A placement of the geometry stored in the same file under `identification`.
struct SZKLGZkgGeoInclude
{
    std::wstring identification;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

struct SZKLGZkgSubGeo;

// One geometry: fifteen arrays, each with its bit in GetFlag.
struct SZKLGZkgGeo
{
    static constexpr std::uint16_t kImageStreams = 0x2;
    static constexpr std::uint16_t kVisualShells = 0x4;
    static constexpr std::uint16_t kTrangles = 0x8;
    static constexpr std::uint16_t kLineSegments = 0x10;
    static constexpr std::uint16_t kArcs = 0x20;
    static constexpr std::uint16_t kPolylines = 0x40;
    static constexpr std::uint16_t kBoundArcs = 0x80;
    static constexpr std::uint16_t kShells = 0x100;
    static constexpr std::uint16_t kMeshes = 0x200;
    static constexpr std::uint16_t kPolyFaceMeshes = 0x400;
    static constexpr std::uint16_t kReferences = 0x800;
    static constexpr std::uint16_t kPipes = 0x1000;
    static constexpr std::uint16_t kImages = 0x2000;
    static constexpr std::uint16_t kIncludes = 0x4000;
    static constexpr std::uint16_t kSubGeos = 0x8000;
    // Every bit but kSubGeos: the geometry's own content.
    static constexpr std::uint16_t kOwnContent = 0x7FFE;

    std::vector<SZKLGZkgGeoImageStream> imageStreams;
    std::vector<ZKIM::GeometryModelResource::CZKIMVisualShell> visualShells;
    std::vector<SZKLGZkgGeoTrangle> trangles;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment> lineSegments;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMBoundArc> arcs;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D> polylines;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMBoundArc> boundArcs;
    std::vector<ZKIM::GeometryModelResource::CZKIMShell> shells;
    std::vector<ZKIM::GeometryModelResource::CZKIMMesh> meshes;
    std::vector<ZKIM::GeometryModelResource::CZKIMVisualPolyFaceMesh> polyFaceMeshes;
    std::vector<SZKLGZkgGeoInclude> references;
    std::vector<SZKLGZkgGeoPipe> pipes;
    std::vector<SZKLGZkgGeoImage> images;
    std::vector<SZKLGZkgGeoInclude> includes;
    std::vector<SZKLGZkgSubGeo> subGeos;

    // A bit per non-empty array.
    std::uint16_t GetFlag() const;
    bool HasOwnContent() const { return (GetFlag() & kOwnContent) != 0; }
};

// A nested geometry whose attribute is overlaid on the enclosing one.
struct SZKLGZkgSubGeo
{
    SZKLGZkgAttr attr;
    SZKLGZkgGeo geo;
};

}  // namespace ZKSmartZkg
