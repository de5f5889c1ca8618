#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool/geometry/SZKTLMat.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgGeo.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// Records of the scene side: material-keyed triangle batches, placements and
// the caches of one conversion. Coordinates are in metres.
namespace ZKSmartPyramid {

struct SZKTLBorderInfo;

// Line geometry of a batch: two points per segment. The id arrays are valid
// only with one element per point.
struct SZKTLStepLine
{
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> points;
    std::vector<std::int32_t> batchIds;
    std::vector<std::int32_t> materialIds;

    // Appends the other points; an id array survives only when both lines have it for every point.
    void Append(const SZKTLStepLine& other);
};

// A triangle batch: one triangle set per layout (SZKLGZkgGeoTrangle::GetAttrFlag) and the step lines.
struct SZKTLTrangleGether
{
    std::map<std::uint8_t, ZKSmartZkg::SZKLGZkgGeoTrangle> trangleMap;
    SZKTLStepLine stepLine;

    // Appends a set with positions and indices to the set of its layout.
    void AddGeoTrangle(const ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // The same, moving the arrays of set into a layout not met before.
    void AddGeoTrangle(ZKSmartZkg::SZKLGZkgGeoTrangle&& set);
    void Merge(const SZKTLTrangleGether& other);
    bool IsEmpty() const;
    // Transforms every triangle set and every step-line point.
    void Transform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    // Visits every triangle-set position, then every step-line point, moved by
    // `transf`: the first point seen (firstPoint set, then cleared) starts
    // border.bottom and border.height at its Z, later ones lower bottom to the
    // smallest Z and raise height to the largest Z; each point goes into
    // `footprint` with Z = 0.
    void ScanPoints(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf, bool& firstPoint,
                    SZKTLBorderInfo& border, std::set<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& footprint) const;
};

// Key of the surface maps: visible range, two display codes, material.
struct SZKTLSurfaceIndex
{
    double minVisibleDistance = -1e9;
    double maxVisibleDistance = 1e9;
    std::uint8_t code1 = 1;
    std::uint8_t code2 = 1;
    SZKTLMat mat;

    bool operator<(const SZKTLSurfaceIndex& other) const;
};

// A material map placed several times, with the placements' batch ids and GUIDs
// as the glTF scene reader fills them.
struct SZKTLMatMapGether
{
    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf> transfs;
    std::vector<std::int32_t> batchIds;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
};

// Simple PBR values of one batch: colour (r, g, b in 0..1), two factors and a code.
struct SZKTLSimpPbrMat
{
    ZKIM::GeometryPrimitiveResource::CZKIMVector color;
    float factor1 = 0.0f;
    float factor2 = 0.0f;
    std::int32_t code = 0;
};

// One joint of a skinned mesh; `transf` is its bind pose relative to the parent.
struct SZKTLBoneInfo
{
    std::wstring name;
    std::int32_t index = 0;
    std::int32_t parent = -1;  // -1 for a root joint
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

// Sampled animation: per listed joint one transform per frame, relative to the parent.
struct SZKTLAnimInfo
{
    std::wstring name;
    std::vector<std::int32_t> joints;
    std::vector<std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>> frames;
};

// A skinned mesh with its skeleton and animations.
struct SZKTLSkeletalMeshInfo
{
    std::map<SZKTLSurfaceIndex, SZKTLTrangleGether> surfaces;
    std::vector<SZKTLBoneInfo> bones;
    std::vector<SZKTLAnimInfo> animations;
};

// A vertical prism over a footprint in the XY plane; a negative height means none.
struct SZKTLBorderInfo
{
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> border;
    double bottom = 0.0;
    double height = -1.0;

    // Adds every footprint point at the bottom and at bottom + height; false,
    // box untouched, without footprint points.
    bool GetBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) const;
};

// A footprint prism placed by a transform.
struct SZKTLHoleInfo : SZKTLBorderInfo
{
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

// A vector shape: `type` 1 line, 2 point, any other value a polygon.
struct SZKTLVectorInfo
{
    static constexpr std::int32_t kLine = 1;
    static constexpr std::int32_t kPoint = 2;

    std::int32_t type = 0;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> points;

    // A line needs 2 points, a point 1, a polygon 4.
    bool IsValid() const;
};

// One placement of an instanced mesh kept under `guid`.
struct SZKTLRelInclude
{
    ZKSmartFormat::SZKFTGuid guid;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    std::int32_t userValue = 0;
};

// A texture file written by a conversion.
struct SZKTLTextureFileEntry
{
    std::wstring file;  // relative to the cache's dir
    bool hasAlpha = false;
    std::wstring text;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

// Texture files of one conversion, so that each texture is written once.
struct SZKTLSaveTextureFileCache
{
    bool powerOfTwo = true;
    std::wstring dir;  // ends with a path separator
    std::map<std::wstring, SZKTLTextureFileEntry> files;
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> streams;
};

// Scale factors of a placement along X, Y and Z.
struct SZKTLScaleKey
{
    double x = 1.0;
    double y = 1.0;
    double z = 1.0;

    // Exact, with NaN after every number.
    bool operator<(const SZKTLScaleKey& other) const;
};

// Instanced meshes of one conversion: per included identification and scale
// the GUIDs of the material maps made for it, and the maps under their GUIDs.
struct SZKTLSaveIncludeCache
{
    std::map<std::wstring, std::map<SZKTLScaleKey, std::vector<ZKSmartFormat::SZKFTGuid>>> byIdentification;
    std::map<ZKSmartFormat::SZKFTGuid, std::map<SZKTLMat, SZKTLTrangleGether>> meshes;
};

// A new GUID as 36 upper-case characters in groups 8-4-4-4-12.
std::wstring MakeGuidText();

}  // namespace ZKSmartPyramid
