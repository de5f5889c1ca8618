#pragma once

#include <cstdint>
#include <string>

#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/SZKLGZkgComp.h"

#include <map>
#include <set>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMVector4.h"

#include "platform/format/CZKFTOutStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

// Geometry algorithms over native model records and scene batches; static functions only.
class CZKTLGeoTool
{
public:
    CZKTLGeoTool() = delete;

    // Overlays the values of `source` that differ from the material defaults.
    static void MergeMat(ZKSmartPyramid::SZKTLMat& target, const ZKSmartPyramid::SZKTLMat& source);

    // Overlays the flagged fields of `source` on `target` (not auxFloat, auxCode,
    // auxLevel or transf); properties are merged key by key.
    static void MergeZkgAttr(ZKSmartZkg::SZKLGZkgAttr& target, const ZKSmartZkg::SZKLGZkgAttr& source);

    // Walks a native model file floor by floor, component by component and
    // geometry by geometry; a file that cannot be opened or read gives no callback.
    static void IterZkg(const std::wstring& path, IZKTLZkgWalk* walk);
    // Hands a geometry with content to OnDealGeo, then its sub-geometries,
    // each with its attribute overlaid, depth first.
    static void DealOneGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                           const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader,
                           IZKTLZkgWalk* walk);

    // Attribute-to-material conversion, extraction and merging, mesh generation, batch splitting
    // (geometry coordinates are millimetres on the native side, metres in material maps)

    // Number of triangles of a native model file, included geometries counted per
    // placement; 0 when the file cannot be read.
    static std::int32_t TriangleStatistics(const std::wstring& path);

    // Fills `mat` from the flagged fields of `attr`; textures are written into the cache's dir.
    static void CvtAttrToMat(const ZKSmartZkg::SZKLGZkgAttr& attr, ZKSmartPyramid::SZKTLMat& mat,
                             ZKSmartZkg::CZKLGBlockReader* reader, ZKSmartPyramid::SZKTLSaveTextureFileCache& cache);
    // The file (relative to the cache's dir) holding the texture of `identification`,
    // named by the MD5 of its content with ".png" (alpha) or ".jpg"; "" when it
    // cannot be found, decoded or written. Without a reader the cache's streams are used.
    static std::wstring GetFileByZkgTextureName(const std::wstring& identification,
                                                ZKSmartZkg::CZKLGBlockReader* reader, bool& hasAlpha,
                                                ZKIM::GeometryPrimitiveResource::CZKIMTransf& texTransf,
                                                ZKSmartPyramid::SZKTLSaveTextureFileCache& cache);
    // Converts one component's flattened geometry into two-sided material batches
    // in metres; included geometries become instanced meshes kept in the include
    // cache and placed through `instances`.
    static void CvtAttrMapToMatMap(const ZKSmartZkg::SZKLGZkgAttr& parent, const ZKSmartPyramid::AttrGeoMap& geoMap,
                                   ZKSmartPyramid::MatMap& matMap, ZKSmartPyramid::InstanceMap& instances,
                                   ZKSmartZkg::CZKLGBlockReader* reader,
                                   ZKSmartPyramid::SZKTLSaveTextureFileCache& textureCache,
                                   ZKSmartPyramid::SZKTLSaveIncludeCache& includeCache,
                                   ZKSmartPyramid::IncludeGeoMap& includeGeos, bool reOrient);
    // The triangles and step lines of that conversion, with textures taken
    // only from the cache, which stays unchanged, and included geometries left
    // out; false, with `matMap` partly filled, when a texture is not in the cache.
    static bool CvtAttrMapToMatMapFromCache(const ZKSmartZkg::SZKLGZkgAttr& parent,
                                            const ZKSmartPyramid::AttrGeoMap& geoMap, ZKSmartPyramid::MatMap& matMap,
                                            const ZKSmartPyramid::SZKTLSaveTextureFileCache& textureCache,
                                            bool reOrient);
    static void ReOrientMatMap(ZKSmartPyramid::MatMap& map);

    // Appends the source's triangle sets, pipes and includes.
    static void MergeZkgGeo(ZKSmartZkg::SZKLGZkgGeo& target, const ZKSmartZkg::SZKLGZkgGeo& source);
    // Flattens a geometry (face meshes, sub-geometries, shells, meshes, pipes,
    // triangle sets, textured shells, lines, arcs, polylines) into `map`.
    static void HandleGeoExtract(const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                                 ZKSmartPyramid::AttrGeoMap& map,
                                 const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    // Moves a flattened map by `transf` and replaces its includes by the included
    // geometry; an include that cannot be loaded, or that includes itself, is dropped.
    static void ExtractAttrGeoMapInclude(ZKSmartPyramid::AttrGeoMap& map, ZKSmartZkg::CZKLGBlockReader* reader,
                                         ZKSmartPyramid::IncludeGeoMap& includeGeos,
                                         const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    // The geometry flattened in place (no transform) with its includes replaced
    // by the included geometry: HandleGeoExtract, then ExtractAttrGeoMapInclude.
    static ZKSmartPyramid::AttrGeoMap FlattenWithIncludes(const ZKSmartZkg::SZKLGZkgAttr& attr,
                                                          const ZKSmartZkg::SZKLGZkgGeo& geo,
                                                          ZKSmartZkg::CZKLGBlockReader* reader,
                                                          ZKSmartPyramid::IncludeGeoMap& includeGeos);
    // Adds every triangle-set vertex with Z = 0.
    static void GetAttrMapAllPtSet(const ZKSmartPyramid::AttrGeoMap& map,
                                   std::set<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    // Projects onto the XY plane; a last point back on the first closes the polyline.
    static void CvtPoly3DToPoly(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& source,
                                ZKIM::GeometryPrimitiveResource::CZKIMPolyline& target);

    // Mesh generators append to the set they are given and number from 0.
    static ZKIM::GeometryPrimitiveResource::CZKIMPolyline ProjectPolylineToZPlan(
        const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline, double unused);
    // (P1 - P0) x (P2 - P1), normalised; zero with fewer than three points.
    static ZKIM::GeometryPrimitiveResource::CZKIMVector GetPolylineNormal(
        const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline);
    // Triangulates a closed planar polygon, counter-clockwise seen from +Z;
    // replaces the positions, appends uvs over the XY box.
    static bool SplitePolylineToTrangle(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline,
                                        ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Flat strip of `width` along the polyline, facing +Z.
    static bool GenerateRoadMesh(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline, float width,
                                 ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Latitude/longitude sphere, row 0 at the +Z pole; no triangles with fewer than two rows or columns.
    static bool GenerateSphereMesh(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre, float radius,
                                   int columns, int rows, ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Box standing on Z = 0, centred in X and Y: 24 vertices with face normals.
    static bool GenerateBoxMesh(const ZKIM::GeometryPrimitiveResource::CZKIMVector& size,
                                ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    static bool GenerateGeoPipeMesh(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe, ZKSmartZkg::SZKLGZkgGeoTrangle& set,
                                    bool shareCapVertices);
    // Sweeps the section along the path with mitred joints and two caps.
    static bool ExSectAlongCurveToTrangle(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline* section,
                                          const ZKIM::GeometryPrimitiveResource::CZKIMCurve* path,
                                          ZKSmartZkg::SZKLGZkgGeoTrangle& set, bool shareCapVertices);
    // Prism of a ring and the ring moved by `transf`; replaces the positions.
    static bool ExToTriangle(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                             const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& ring,
                             ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    static void BreakCurveToPtAry(const ZKIM::GeometryPrimitiveResource::CZKIMCurve* curve,
                                  std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    // A closed polyline ends with its first point again.
    static void BreakPolyToPtAry(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline* polyline,
                                 std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    // One point per 10 degrees plus two, both ends included; nothing for a step below 0.01.
    static void BreakArcToPtAry(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& start,
                                const ZKIM::GeometryPrimitiveResource::CZKIMPosition& end, double bulge,
                                const ZKIM::GeometryPrimitiveResource::CZKIMVector& normal,
                                std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    // Open-bottomed block of depth 50 under exactly four corners.
    static void CreateFlatTerrainTrangle(const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& corners,
                                         ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Area-weighted vertex normals; a vertex of no (or only degenerate) triangles gets the zero vector.
    static void GenerateGeoTrangleNormal(ZKSmartZkg::SZKLGZkgGeoTrangle& set);

    // Weight in scalar values: 3 (positions + normals) + 2 uvs + ids + indices.
    static int GetTriWeight(const ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    static int GetMatMapWeight(const ZKSmartPyramid::MatMap& map);
    // Splits by distinct vertices; appends at least one batch.
    static void SplitTrangleGether(const ZKSmartPyramid::SZKTLTrangleGether& gether, unsigned int limit,
                                   std::vector<ZKSmartPyramid::SZKTLTrangleGether>& out);
    // Splits into maps of about `limit` triangles (one triangle or segment more at most).
    static void SplitTrangleGetherMatMap(const ZKSmartPyramid::MatMap& map, unsigned int limit,
                                         std::vector<ZKSmartPyramid::MatMap>& out);
    static void SplitTrangleGetherMatMap(const ZKSmartPyramid::SurfaceMap& map, unsigned int limit,
                                         std::vector<ZKSmartPyramid::SurfaceMap>& out);
    // Splits into maps of about `limit` weight (one triangle or segment more at most).
    static void SplitTrangleMatMapBySize(const ZKSmartPyramid::MatMap& map, unsigned int limit,
                                         std::vector<ZKSmartPyramid::MatMap>& out);
    static void SplitTrangleMatMapBySize(const ZKSmartPyramid::SurfaceMap& map, unsigned int limit,
                                         std::vector<ZKSmartPyramid::SurfaceMap>& out);

    // Border volumes, clipping, JSON forms, simplification, edges and fusing

    // Border prisms: footprint = convex hull of all points in XY (clockwise,
    // closed ring), bottom = lowest Z, height = Z range. Pass a default border.
    static void GetMatMapBorderInfo(const ZKSmartPyramid::MatMap& map, ZKSmartPyramid::SZKTLBorderInfo& border);
    static void GetSurMatMapBorderInfo(const ZKSmartPyramid::SurfaceMap& map, ZKSmartPyramid::SZKTLBorderInfo& border);
    static void GetMatMapGetherAryBorderInfo(const std::vector<ZKSmartPyramid::SZKTLMatMapGether>& gethers,
                                             ZKSmartPyramid::SZKTLBorderInfo& border);
    static void GetBoxBorderInfo(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                                 const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                 ZKSmartPyramid::SZKTLBorderInfo& border);
    // The prism of the transformed prism; an empty footprint gives the default border.
    static void TransfBorderInfo(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                 ZKSmartPyramid::SZKTLBorderInfo& border);
    // Merges a valid `other` into `target`; an invalid `other` changes nothing.
    static void AddBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& target, const ZKSmartPyramid::SZKTLBorderInfo& other);
    // Appends the footprint without its closing point as a closed polyline; false for an invalid border.
    static bool GetPolyByBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border,
                                    ZKIM::GeometryPrimitiveResource::CZKIMPolyline& poly);
    // True when the polyline crosses, lies in or contains the footprint.
    static bool CheckPolyBorderInfoRel(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& poly,
                                       const ZKSmartPyramid::SZKTLBorderInfo& border);
    // Side planes of the footprint edges, then the bottom and top planes, transformed;
    // nothing for an empty footprint.
    static void GetBorderInfoPlaneAry(const ZKSmartPyramid::SZKTLBorderInfo& border,
                                      const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                      std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPlane>& planes);
    static void GetBorderInfoBoundingBox(const ZKSmartPyramid::SZKTLBorderInfo& border,
                                         const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                         ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
    // Graham scan in XY: clockwise, ending with the pivot. Two points, or points
    // on one line, give a rectangle around their segment. False with fewer than
    // two points apart in XY; hull is then left as it was.
    static bool GetConvexHull(const std::set<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points, std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& hull);
    static void GetPolyConvexHull(const std::set<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points, ZKIM::GeometryPrimitiveResource::CZKIMPolyline& poly);
    // Transforms the points and flattens them to Z = 0.
    static void TransfPtAryOnXOY(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf, std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    static void TransfVectorInfo(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                 ZKSmartPyramid::SZKTLVectorInfo& shape);
    // Appends (a, b, c, d) with normal . p + d = 0 on the plane.
    static void CvtPlaneToVec4(const ZKIM::GeometryPrimitiveResource::CZKIMPlane& plane, std::vector<double>& values);
    // Fewer than four values leave the plane unchanged.
    static void CvtVec4ToPlane(const std::vector<double>& values, ZKIM::GeometryPrimitiveResource::CZKIMPlane& plane);
    // Appends the X, Y and Z rotation angles in degrees.
    static void DecomposeRotationToEulerXYZ(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                                            std::vector<double>& angles);
    // The transform expressed in the frame at origin with the given axes.
    static ZKIM::GeometryPrimitiveResource::CZKIMTransf LocalToWorldTransf(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& origin, const ZKIM::GeometryPrimitiveResource::CZKIMVector& xAxis,
        const ZKIM::GeometryPrimitiveResource::CZKIMVector& yAxis,
        const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    static void MergeSurMatMap(ZKSmartPyramid::SurfaceMap& target, const ZKSmartPyramid::SurfaceMap& other);

    // Keeps what lies over a counter-clockwise footprint (XY only). False, with
    // the input unchanged, for a footprint that crosses itself.
    static bool ClipGeoTrangleByBorderInfo(ZKSmartZkg::SZKLGZkgGeoTrangle& set, const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& footprint);
    static bool ClipStepLineByBorderInfo(ZKSmartPyramid::SZKTLStepLine& line, const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& footprint);
    // Keeps what lies in the box; material ids are dropped, outline codes recomputed.
    static void ClipGeoTrangle(ZKSmartZkg::SZKLGZkgGeoTrangle& set,
                               const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
    // Clips every batch to the box, drops step lines and emptied materials.
    static void ClipMatMap(ZKSmartPyramid::MatMap& map, const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
    // Triangles not wholly beyond one face of the box.
    static int GetNumTrangleInBox(const ZKSmartZkg::SZKLGZkgGeoTrangle& set,
                                  const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
    static int GetNumTrangleInBoxMatMap(const ZKSmartPyramid::MatMap& map, const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
    static double GetGeoTrangleArea(const ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Appends the twelve box edges (24 points); nothing for an empty box.
    static void GetStepLineByBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                                 ZKSmartPyramid::SZKTLStepLine& line);

    // JSON forms. Writers append to `json`; readers never change the document.
    static void CvtMatrixToJson(const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& matrix, ZKSmartTool::CZKTLJson& json);
    static bool CvtJsonToMatrix(const ZKSmartTool::CZKTLJson& json, ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& matrix);
    static void CvtPtToJson(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point, ZKSmartTool::CZKTLJson& json);
    static bool CvtJsonToPt(const ZKSmartTool::CZKTLJson& json, ZKIM::GeometryPrimitiveResource::CZKIMPosition& point);
    static void CvtPtAryToJson(const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points, ZKSmartTool::CZKTLJson& json);
    // Appends points up to the first element that is not a point (then false).
    static bool CvtJsonToPtAry(const ZKSmartTool::CZKTLJson& json, std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    static void CvtVectorInfoToJson(const ZKSmartPyramid::SZKTLVectorInfo& shape, ZKSmartTool::CZKTLJson& json);
    static bool CvtJsonToVectorInfo(const ZKSmartTool::CZKTLJson& json, ZKSmartPyramid::SZKTLVectorInfo& shape);
    static void CvtBorderInfoToJson(const ZKSmartPyramid::SZKTLBorderInfo& border, ZKSmartTool::CZKTLJson& json);
    static bool CvtJsonToBorderInfo(const ZKSmartTool::CZKTLJson& json, ZKSmartPyramid::SZKTLBorderInfo& border);

    // Quadric edge-collapse simplification to `fraction` of the triangles (a
    // lossless pass for fraction <= 0). Returns the fraction reached; 1.0 with
    // the map unchanged when it holds no triangle or nothing would survive.
    static double DealSimpMatMap(ZKSmartPyramid::MatMap& map, double fraction);

    // Marks open borders and creases (|cos| < 0.75) in edgeFlags, one per index;
    // with `outline` also computes the outline codes.
    static void FormTriangleEdge(ZKSmartZkg::SZKLGZkgGeoTrangle& set, bool outline);
    // Three-bit outline code per vertex from the edge flags, splitting vertices where needed.
    static void FormTriangleOutlineCoord(ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    static void FormMatMapEdge(ZKSmartPyramid::MatMap& map, bool stepLine);
    // Collects the marked edges as step lines under a black edge-line material.
    static void FormMatMapSteplineEdge(ZKSmartPyramid::MatMap& map);
    static void FormMatMapOutlineCoord(ZKSmartPyramid::MatMap& map);
    // Appends every triangle of a native model file, includes resolved; an unreadable file adds nothing.
    static void CvtZkgToGeoTrangle(const std::wstring& path, ZKSmartZkg::SZKLGZkgGeoTrangle& set);
    // Appends the centres of the voxels of edge `size` that the triangles touch.
    static void Voxelizer(const ZKSmartZkg::SZKLGZkgGeoTrangle& set, float size,
                          std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& centres);
    // Writes the set as a native model file of one component; nothing when the file cannot be opened.
    static void CvtGeoTrangleToZkg(const ZKSmartZkg::SZKLGZkgGeoTrangle& set, const std::wstring& path);

    // Welds vertices that agree within `tolerance` in position, uv and normal
    // (on a grid of that cell size; exact for a tolerance <= 0). Throws
    // std::out_of_range, leaving the set unchanged, for an index that names no position.
    static void FuserGeoTrangle(ZKSmartZkg::SZKLGZkgGeoTrangle& set, double tolerance);
    // Dot it with a homogeneous point to get the size of one screen pixel there.
    static ZKIM::GeometryPrimitiveResource::CZKIMVector4 ComputePixelSizeVector(
        double width, double height, const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection,
        const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& view);
    // Specular-glossiness (colours as x, y, z = r, g, b) to metallic-roughness.
    static void ConvertToMetallicRoughness(const ZKIM::GeometryPrimitiveResource::CZKIMVector& diffuse,
                                           const ZKIM::GeometryPrimitiveResource::CZKIMVector& specular,
                                           double glossiness, double& metallic, double& roughness);

    // Image serial forms, WebP and HSF conversion; simplified model files

    // Colour: the bytes r, g, b, a.
    static void WriteClr(const ZKSmartZkg::SZKLGZkgClr& clr, ZKSmartSerial::CZKFTSerialWriter& writer);
    static void ReadClr(ZKSmartZkg::SZKLGZkgClr& clr, ZKSmartSerial::CZKFTSerialReader& reader);
    // Image: width, height, name length and UTF-16 units, transform version 1 and
    // the transform, then width x height x 4 raw RGBA bytes.
    static void WriteImage(ZKSmartSerial::CZKFTSerialWriter& writer, const ZKSmartZkg::SZKLGZkgGeoImage& image);
    // Leaves the image unchanged when the stream is too short for the sizes it declares.
    static void ReadImage(ZKSmartSerial::CZKFTSerialReader& reader, ZKSmartZkg::SZKLGZkgGeoImage& image);
    // Decodes an LZMA block (a u32 length counted from its own first byte, then the
    // data) and moves past it; false, with the input where it was, on failure.
    static bool DecodeToOutStream(ZKSmartSerial::CZKFTSerialReader& reader, ZKSmartFormat::CZKFTOutStream& out);
    // True when a pixel's alpha is not 255.
    static bool CheckImageHaveAlph(const ZKSmartZkg::SZKLGZkgGeoImage& image);
    // Lossy WebP at quality 70 into the stream's size and data.
    static bool WebPEncode(const ZKSmartZkg::SZKLGZkgGeoImage& image, ZKSmartZkg::SZKLGZkgGeoImageStream& stream);
    // Width, height and RGBA pixels from the stream's WebP data.
    static bool WebPDecode(const ZKSmartZkg::SZKLGZkgGeoImageStream& stream, ZKSmartZkg::SZKLGZkgGeoImage& image);
    // Converts through the graph library; false when it cannot load or export the file.
    static bool CvtHsfToZkg(const std::wstring& hsfPath, const std::wstring& zkgPath);
    // Writes the simplified triangles of `source`, one sub-geometry per attribute,
    // as a native model file marked "outlinemod"; an existing `output` is kept.
    static void CvtZkgToSimpZkgFile(const std::wstring& source, double fraction, const std::wstring& output);
    // Writes one sub-geometry per material as a native model file marked "test".
    static void CvtTestMatMapToZkgFile(const ZKSmartPyramid::MatMap& map, const std::wstring& path);
};
