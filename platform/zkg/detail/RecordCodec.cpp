/*
 * Turns model records into bytes and back, with a write and a read function for each type. The
 * stream has no field names or tags, so both functions of a pair must handle the same fields in
 * the same order and widths; a change to one needs the same change in the other and, because of
 * files already written, a new kFormatVersion. writeGeo encodes geometry and recurses into its
 * sub-geometries, while writeComp stores only a number from `geoBlocks` for each geometry of a
 * component. Errors stick in the ByteReader or ByteWriter, so callers test ok() after the whole
 * record and discard it when false.
 */
#include "platform/zkg/detail/RecordCodec.h"

#include <optional>
#include <type_traits>

namespace ZKSmartZkg::detail {
namespace {

using ZKIM::GeometryModelResource::CZKIMMesh;
using ZKIM::GeometryModelResource::CZKIMShell;
using ZKIM::GeometryModelResource::CZKIMVisualPolyFaceMesh;
using ZKIM::GeometryModelResource::CZKIMVisualShell;
using ZKIM::GeometryModelResource::SZKIMColour;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundArc;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;
using ZKSmartFormat::SZKFTGuid;

constexpr std::size_t kPositionSize = 24;
constexpr std::size_t kTransfSize = 96;

// ---- values of the geometry-model library

void writePosition(ByteWriter& out, const CZKIMPosition& p)
{
    out.f64(p.GetX());
    out.f64(p.GetY());
    out.f64(p.GetZ());
}

CZKIMPosition readPosition(ByteReader& in)
{
    // Named locals fix the order of the reads; as constructor arguments the three calls could run
    // in any order.
    const double x = in.f64();
    const double y = in.f64();
    const double z = in.f64();
    return CZKIMPosition(x, y, z);
}

void writeVector(ByteWriter& out, const CZKIMVector& v)
{
    out.f64(v.GetX());
    out.f64(v.GetY());
    out.f64(v.GetZ());
}

CZKIMVector readVector(ByteReader& in)
{
    const double x = in.f64();
    const double y = in.f64();
    const double z = in.f64();
    return CZKIMVector(x, y, z);
}

// Rows 0 to 2 of the matrix; row 3 is always (0, 0, 0, 1).
void writeTransf(ByteWriter& out, const CZKIMTransf& transf)
{
    const TSMatrixData data = transf.GetCADMatrixData();
    for (int i = 0; i < 12; ++i)
        out.f64(data.data()[i]);
}

CZKIMTransf readTransf(ByteReader& in)
{
    TSMatrixData data;
    for (int i = 0; i < 12; ++i)
        data.data()[i] = in.f64();
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

// Positions and vectors are three doubles in order, so arrays of them are copied as bytes.
static_assert(std::is_trivially_copyable_v<CZKIMPosition> && sizeof(CZKIMPosition) == kPositionSize);
static_assert(std::is_trivially_copyable_v<CZKIMVector> && sizeof(CZKIMVector) == kPositionSize);

// The bytes match a count followed by writePosition for each point: two points take 4 + 48 = 52.
// Also serves as the element writer for the columns in writeMesh.
void writePositions(ByteWriter& out, const std::vector<CZKIMPosition>& points)
{
    out.plainArray(points);
}

std::vector<CZKIMPosition> readPositions(ByteReader& in)
{
    std::vector<CZKIMPosition> points;
    in.plainArray(points);
    return points;
}

void writeInts(ByteWriter& out, const std::vector<int>& values)
{
    out.plainArray(values);
}

std::vector<int> readInts(ByteReader& in)
{
    std::vector<int> values;
    in.plainArray(values);
    return values;
}

// Writes each element with `write` after a count; reads back with `read`, which
// fills one element; minSize bounds the count by the bytes left.
template <typename T, typename Write>
void writeList(ByteWriter& out, const std::vector<T>& values, Write write)
{
    out.count(values.size());
    for (const auto& value : values)
        write(out, value);
}

// The list is sized before its elements are read, so the bound in count() matters: with 100 bytes
// left and a minSize of 48, a count of 3 exceeds 100 / 48 = 2, the reader fails and the list stays
// empty.
template <typename T, typename Read>
void readList(ByteReader& in, std::vector<T>& values, std::size_t minSize, Read read)
{
    // Clearing first makes resize build every element anew, so nothing from an earlier record
    // survives in a reused list.
    values.clear();
    values.resize(in.count(minSize));
    for (auto& value : values) {
        read(in, value);
        // One failed element drops the whole list, which leaves no half-read entries behind and
        // ends the loop early.
        if (!in.ok()) {
            values.clear();
            return;
        }
    }
}

void writeShell(ByteWriter& out, const CZKIMShell& shell)
{
    writePositions(out, shell.GetPoints());
    writeInts(out, shell.GetFacesIndex());
}

void readShell(ByteReader& in, CZKIMShell& shell)
{
    shell.SetPts(readPositions(in));
    shell.SetFacesIndex(readInts(in));
}

void writeVisualShell(ByteWriter& out, const CZKIMVisualShell& shell)
{
    // The base part comes first, then the UVs as their bytes in memory, which makes the layout of
    // SZKIMTexCoord part of the format.
    writeShell(out, shell);
    out.plainArray(shell.GetUVs());
}

void readVisualShell(ByteReader& in, CZKIMVisualShell& shell)
{
    readShell(in, shell);
    std::vector<SZKIMTexCoord> uvs;
    in.plainArray(uvs);
    shell.SetUVs(uvs);
}

void writeLineSegment(ByteWriter& out, const CZKIMLineSegment& segment)
{
    writePosition(out, segment.GetBeginPoint());
    writePosition(out, segment.GetEndPoint());
}

void readLineSegment(ByteReader& in, CZKIMLineSegment& segment)
{
    segment.SetBeginPoint(readPosition(in));
    segment.SetEndPoint(readPosition(in));
}

void writeArc(ByteWriter& out, const CZKIMBoundArc& arc)
{
    writePosition(out, arc.GetCenter());
    writePosition(out, arc.GetStartPoint());
    writeVector(out, arc.GetNormal());
    out.f64(arc.GetSweepAngle());
}

void readArc(ByteReader& in, CZKIMBoundArc& arc)
{
    // The stream has the normal before the sweep angle, but the constructor takes them the other
    // way round; the locals keep the two orders apart.
    const CZKIMPosition centre = readPosition(in);
    const CZKIMPosition start = readPosition(in);
    const CZKIMVector normal = readVector(in);
    const double sweep = in.f64();
    arc = CZKIMBoundArc(centre, start, sweep, normal);
}

void writePolyline(ByteWriter& out, const CZKIMPolyline3D& polyline)
{
    writePositions(out, polyline.GetPoints());
    out.boolean(polyline.GetClosedFlag());
}

void readPolyline(ByteReader& in, CZKIMPolyline3D& polyline)
{
    polyline.SetPointVec(readPositions(in));
    polyline.SetClosedFlag(in.boolean());
}

void writeMesh(ByteWriter& out, const CZKIMMesh& mesh)
{
    writeList(out, mesh.GetColumns(), writePositions);
    out.boolean(mesh.GetClosedFlag());
}

void readMesh(ByteReader& in, CZKIMMesh& mesh)
{
    // Columns are added one by one below, so whatever the mesh held before has to go first.
    mesh = CZKIMMesh();
    const std::size_t columns = in.count(4);
    for (std::size_t i = 0; i < columns && in.ok(); ++i)
        mesh.AddColPts(readPositions(in));
    mesh.SetClosedFlag(in.boolean());
}

// Per face group: the visual shell, the material name ("" for none), and a
// flag byte followed by the colour when the group has one.
void writePolyFaceMesh(ByteWriter& out, const CZKIMVisualPolyFaceMesh& mesh)
{
    const auto& groups = mesh.GetFacesIndex();
    out.count(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        writeVisualShell(out, groups[i]);
        std::wstring material;
        mesh.GetShellMaterial(static_cast<int>(i), material);
        out.text(material);
        SZKIMColour colour;
        const bool hasColour = mesh.GetShellColour(static_cast<int>(i), colour);
        out.boolean(hasColour);
        // The colour is copied as the struct lies in memory, unlike the SZKLGZkgClr in writeColor,
        // so the layout of SZKIMColour is part of the format.
        if (hasColour)
            out.raw(&colour, sizeof colour);
    }
}

void readPolyFaceMesh(ByteReader& in, CZKIMVisualPolyFaceMesh& mesh)
{
    mesh = CZKIMVisualPolyFaceMesh();
    // Smallest group: 12 bytes for the visual shell's three counts, 4 for the material's length
    // and 1 for the colour flag.
    const std::size_t groups = in.count(17);
    for (std::size_t i = 0; i < groups && in.ok(); ++i) {
        CZKIMVisualShell shell;
        readVisualShell(in, shell);
        const std::wstring material = in.text();
        std::optional<SZKIMColour> colour;
        if (in.boolean()) {
            colour.emplace();
            in.raw(&*colour, sizeof *colour);
        }
        mesh.AddFaces(shell, material, colour);
    }
}

// ---- records of the format

void writeColor(ByteWriter& out, const SZKLGZkgClr& color)
{
    // Channel by channel, so the order in the file does not depend on how SZKLGZkgClr is laid out.
    out.u8(color.r);
    out.u8(color.g);
    out.u8(color.b);
    out.u8(color.a);
}

SZKLGZkgClr readColor(ByteReader& in)
{
    SZKLGZkgClr color;
    color.r = in.u8();
    color.g = in.u8();
    color.b = in.u8();
    color.a = in.u8();
    return color;
}

void writeTextMap(ByteWriter& out, const std::map<std::wstring, std::wstring>& map)
{
    // std::map iterates in key order, so equal maps give equal bytes.
    out.count(map.size());
    for (const auto& [key, value] : map) {
        out.text(key);
        out.text(value);
    }
}

void readTextMap(ByteReader& in, std::map<std::wstring, std::wstring>& map)
{
    map.clear();
    const std::size_t count = in.count(8);
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        // The key needs its own statement: in an assignment the right side is evaluated first, so
        // reading both in the next line would take the value before the key. If a key occurs
        // twice, the later value wins.
        std::wstring key = in.text();
        map[std::move(key)] = in.text();
    }
}

void writeGuid(ByteWriter& out, const SZKFTGuid& guid)
{
    // The numeric fields are written one at a time, so no struct padding reaches the file; the
    // text follows as a separate field with its own length.
    out.u32(guid.Data1);
    out.u16(guid.Data2);
    out.u16(guid.Data3);
    out.raw(guid.Data4, sizeof guid.Data4);
    out.text(guid.text);
}

SZKFTGuid readGuid(ByteReader& in)
{
    SZKFTGuid guid;
    guid.Data1 = in.u32();
    guid.Data2 = in.u16();
    guid.Data3 = in.u16();
    in.raw(guid.Data4, sizeof guid.Data4);
    guid.text = in.text();
    return guid;
}

void writeAttr(ByteWriter& out, const SZKLGZkgAttr& attr)
{
    // With empty texts and no properties the record takes 216 bytes. Fields of one width stand
    // next to each other, so swapping, say, metalness and roughness in one function alone would
    // still decode without an error, only with wrong values.
    out.u16(attr.flags);
    writeColor(out, attr.color);
    out.u32(attr.zbufferPriority);
    out.text(attr.texture);
    out.f32(attr.auxFloat);
    out.u8(attr.auxCode);
    out.u8(attr.auxLevel);
    writeTransf(out, attr.transf);
    writeTextMap(out, attr.properties);
    out.u32(attr.extFlags);
    writeColor(out, attr.albedoColor);
    out.text(attr.normalTexture);
    out.f64(attr.metalness);
    out.f64(attr.roughness);
    out.f64(attr.specular);
    out.f64(attr.normalScale);
    out.f64(attr.translucent);
    out.text(attr.aoMapTexture);
    writeColor(out, attr.emissionColor);
    out.text(attr.emissionTexture);
    out.f64(attr.emissionPower);
    out.f64(attr.lightmapIntensity);
    out.text(attr.lightmapTexture);
    out.f64(attr.plnReflectDis);
    out.i32(attr.materialMask);
}

void readAttr(ByteReader& in, SZKLGZkgAttr& attr)
{
    attr.flags = in.u16();
    attr.color = readColor(in);
    attr.zbufferPriority = in.u32();
    attr.texture = in.text();
    attr.auxFloat = in.f32();
    attr.auxCode = in.u8();
    attr.auxLevel = in.u8();
    attr.transf = readTransf(in);
    readTextMap(in, attr.properties);
    attr.extFlags = in.u32();
    attr.albedoColor = readColor(in);
    attr.normalTexture = in.text();
    attr.metalness = in.f64();
    attr.roughness = in.f64();
    attr.specular = in.f64();
    attr.normalScale = in.f64();
    attr.translucent = in.f64();
    attr.aoMapTexture = in.text();
    attr.emissionColor = readColor(in);
    attr.emissionTexture = in.text();
    attr.emissionPower = in.f64();
    attr.lightmapIntensity = in.f64();
    attr.lightmapTexture = in.text();
    attr.plnReflectDis = in.f64();
    attr.materialMask = in.i32();
}

void writeTrangle(ByteWriter& out, const SZKLGZkgGeoTrangle& set)
{
    // Nine arrays, each with its own count, so one may be empty while others are filled. All go
    // out as memory bytes, so their element types may only change together with the format.
    writePositions(out, set.positions);
    out.plainArray(set.indices);
    out.plainArray(set.uvs);
    out.plainArray(set.normals);
    out.plainArray(set.batchIds);
    out.plainArray(set.materialIds);
    out.plainArray(set.outlineCoords);
    out.plainArray(set.edgeFlags);
    out.plainArray(set.skinning);
}

void readTrangle(ByteReader& in, SZKLGZkgGeoTrangle& set)
{
    in.plainArray(set.positions);
    in.plainArray(set.indices);
    in.plainArray(set.uvs);
    in.plainArray(set.normals);
    in.plainArray(set.batchIds);
    in.plainArray(set.materialIds);
    in.plainArray(set.outlineCoords);
    in.plainArray(set.edgeFlags);
    in.plainArray(set.skinning);
}

void writeImageStream(ByteWriter& out, const SZKLGZkgGeoImageStream& stream)
{
    out.text(stream.name);
    out.text(stream.format);
    out.text(stream.text);
    // Kept as its own field; the number of elements in `data` comes from the count plainArray
    // writes, and neither is derived from the other.
    out.u32(stream.size);
    out.plainArray(stream.data);
    writeTransf(out, stream.transf);
}

void readImageStream(ByteReader& in, SZKLGZkgGeoImageStream& stream)
{
    stream.name = in.text();
    stream.format = in.text();
    stream.text = in.text();
    stream.size = in.u32();
    in.plainArray(stream.data);
    stream.transf = readTransf(in);
}

void writeImage(ByteWriter& out, const SZKLGZkgGeoImage& image)
{
    out.u32(image.width);
    out.u32(image.height);
    out.text(image.name);
    out.plainArray(image.pixels);
    writeTransf(out, image.transf);
}

void readImage(ByteReader& in, SZKLGZkgGeoImage& image)
{
    image.width = in.u32();
    image.height = in.u32();
    image.name = in.text();
    in.plainArray(image.pixels);
    image.transf = readTransf(in);
}

void writePipe(ByteWriter& out, const SZKLGZkgGeoPipe& pipe)
{
    writePositions(out, pipe.points);
    out.f64(pipe.radius);
    out.f64(pipe.auxValue);
}

void readPipe(ByteReader& in, SZKLGZkgGeoPipe& pipe)
{
    pipe.points = readPositions(in);
    pipe.radius = in.f64();
    pipe.auxValue = in.f64();
}

void writeInclude(ByteWriter& out, const SZKLGZkgGeoInclude& include)
{
    out.text(include.identification);
    writeTransf(out, include.transf);
}

void readInclude(ByteReader& in, SZKLGZkgGeoInclude& include)
{
    include.identification = in.text();
    include.transf = readTransf(in);
}

void writeGeoAt(ByteWriter& out, const SZKLGZkgGeo& geo, int depth);
void readGeoAt(ByteReader& in, SZKLGZkgGeo& geo, int depth);

// Smallest encoded sizes, for bounding counts by the bytes left.
constexpr std::size_t kMinShell = 8;
// Shell plus the UV count: 3 * 4. A bound in this group may be lower than the true minimum, which
// only weakens the check, but not higher, or readList would reject valid lists near the end of the
// data.
constexpr std::size_t kMinVisualShell = 12;
// Nine array counts of 4 bytes.
constexpr std::size_t kMinTrangle = 36;
constexpr std::size_t kMinImageStream = 16 + kTransfSize;
constexpr std::size_t kMinImage = 16 + kTransfSize;
constexpr std::size_t kMinLineSegment = 2 * kPositionSize;
// Centre, start point and normal, then the sweep angle: 72 + 8 = 80.
constexpr std::size_t kMinArc = 3 * kPositionSize + 8;
constexpr std::size_t kMinPolyline = 5;
constexpr std::size_t kMinMesh = 5;
constexpr std::size_t kMinPolyFaceMesh = 4;
constexpr std::size_t kMinInclude = 4 + kTransfSize;
constexpr std::size_t kMinPipe = 20;
// One 4-byte count for each of the fifteen lists, so 60 bytes. The attributes in front of a nested
// geometry come on top and are left out of this bound.
constexpr std::size_t kMinGeo = 15 * 4;

void writeGeoAt(ByteWriter& out, const SZKLGZkgGeo& geo, int depth)
{
    // The root is depth 0, so kMaxSubGeoDepth levels may nest below it. The reader has the same
    // limit, hence deeper data is refused on writing rather than when it is read back. The bytes
    // written so far stay in the buffer; only ok() shows the failure.
    if (depth > kMaxSubGeoDepth) {
        out.fail();
        return;
    }
    writeList(out, geo.imageStreams, writeImageStream);
    writeList(out, geo.visualShells, writeVisualShell);
    writeList(out, geo.trangles, writeTrangle);
    writeList(out, geo.lineSegments, writeLineSegment);
    writeList(out, geo.arcs, writeArc);
    writeList(out, geo.polylines, writePolyline);
    // boundArcs encode exactly like arcs, and includes like references. Exchanging two such lists
    // in one function only would raise no error on reading; the data would land in the wrong list.
    writeList(out, geo.boundArcs, writeArc);
    writeList(out, geo.shells, writeShell);
    writeList(out, geo.meshes, writeMesh);
    writeList(out, geo.polyFaceMeshes, writePolyFaceMesh);
    writeList(out, geo.references, writeInclude);
    writeList(out, geo.pipes, writePipe);
    writeList(out, geo.images, writeImage);
    writeList(out, geo.includes, writeInclude);
    // Each sub-geometry is its attributes followed by a full geometry one level deeper, in the
    // same writer.
    writeList(out, geo.subGeos, [depth](ByteWriter& o, const SZKLGZkgSubGeo& sub) {
        writeAttr(o, sub.attr);
        writeGeoAt(o, sub.geo, depth + 1);
    });
}

void readGeoAt(ByteReader& in, SZKLGZkgGeo& geo, int depth)
{
    // Limits the recursion, so damaged data cannot nest without end and exhaust the stack. fail()
    // makes the readList of each enclosing level clear its subGeos on the way out; lists read
    // before them keep their contents.
    if (depth > kMaxSubGeoDepth) {
        in.fail();
        return;
    }
    readList(in, geo.imageStreams, kMinImageStream, readImageStream);
    readList(in, geo.visualShells, kMinVisualShell, readVisualShell);
    readList(in, geo.trangles, kMinTrangle, readTrangle);
    readList(in, geo.lineSegments, kMinLineSegment, readLineSegment);
    readList(in, geo.arcs, kMinArc, readArc);
    readList(in, geo.polylines, kMinPolyline, readPolyline);
    readList(in, geo.boundArcs, kMinArc, readArc);
    readList(in, geo.shells, kMinShell, readShell);
    readList(in, geo.meshes, kMinMesh, readMesh);
    readList(in, geo.polyFaceMeshes, kMinPolyFaceMesh, readPolyFaceMesh);
    readList(in, geo.references, kMinInclude, readInclude);
    readList(in, geo.pipes, kMinPipe, readPipe);
    readList(in, geo.images, kMinImage, readImage);
    readList(in, geo.includes, kMinInclude, readInclude);
    readList(in, geo.subGeos, kMinGeo, [depth](ByteReader& i, SZKLGZkgSubGeo& sub) {
        readAttr(i, sub.attr);
        readGeoAt(i, sub.geo, depth + 1);
    });
}

void writeLevel(ByteWriter& out, const SZKLGZkgCompLevel& level)
{
    out.text(level.name);
    out.i32(level.order);
}

SZKLGZkgCompLevel readLevel(ByteReader& in)
{
    SZKLGZkgCompLevel level;
    level.name = in.text();
    level.order = in.i32();
    return level;
}

}  // namespace

void writeHeadInfo(ByteWriter& out, const SZKLGZkgBlockHeadInfo& head)
{
    // With empty texts the record takes 4 * 4 + 96 = 112 bytes.
    out.text(head.name);
    out.text(head.modelName);
    out.i32(head.index);
    out.text(head.description);
    writeTransf(out, head.transf);
}

void readHeadInfo(ByteReader& in, SZKLGZkgBlockHeadInfo& head)
{
    head.name = in.text();
    head.modelName = in.text();
    head.index = in.i32();
    head.description = in.text();
    head.transf = readTransf(in);
}

void writeGeo(ByteWriter& out, const SZKLGZkgGeo& geo)
{
    writeGeoAt(out, geo, 0);
}

void readGeo(ByteReader& in, SZKLGZkgGeo& geo)
{
    // The caller checks ok() afterwards, or atEnd() if leftover bytes should count as an error
    // too.
    readGeoAt(in, geo, 0);
}

// `geoBlocks` runs parallel to comp.geos and needs at least as many elements: at(i) throws
// std::out_of_range when it is shorter, with part of the component already in the buffer.
void writeComp(ByteWriter& out, const SZKLGZkgComp& comp, const std::vector<std::int32_t>& geoBlocks)
{
    out.text(comp.floorName);
    out.i32(comp.floorOrder);
    out.f64(comp.floorLevel);
    out.f64(comp.floorHeight);
    writeGuid(out, comp.attrGuid);
    out.text(comp.name);
    out.text(comp.extraText1);
    writeGuid(out, comp.extraGuid);
    out.text(comp.extraText2);
    writeLevel(out, comp.specialty);
    writeLevel(out, comp.mainType);
    writeLevel(out, comp.subType);
    writeAttr(out, comp.attr);
    writeLevel(out, comp.system);
    writeAttr(out, comp.overrideAttr);
    writeGuid(out, comp.bimGuid);
    writeList(out, comp.extraList, [](ByteWriter& o, const std::wstring& text) { o.text(text); });
    writeGuid(out, comp.mainCompGuid);
    writeTextMap(out, comp.properties);
    out.count(comp.geos.size());
    for (std::size_t i = 0; i < comp.geos.size(); ++i) {
        const SZKLGZkgCompGeo& entry = comp.geos[i];
        out.i32(entry.kind);
        // This takes the place of entry.index.block, which is not written; readComp puts the value
        // there.
        out.i32(geoBlocks.at(i));
        out.count(entry.index.blockSet.size());
        for (std::int32_t value : entry.index.blockSet)
            out.i32(value);
        out.plainArray(entry.index.blockList);
    }
    writeAttr(out, comp.extraAttr);
}

void readComp(ByteReader& in, SZKLGZkgComp& comp)
{
    comp.floorName = in.text();
    comp.floorOrder = in.i32();
    comp.floorLevel = in.f64();
    comp.floorHeight = in.f64();
    comp.attrGuid = readGuid(in);
    comp.name = in.text();
    comp.extraText1 = in.text();
    comp.extraGuid = readGuid(in);
    comp.extraText2 = in.text();
    comp.specialty = readLevel(in);
    comp.mainType = readLevel(in);
    comp.subType = readLevel(in);
    readAttr(in, comp.attr);
    comp.system = readLevel(in);
    readAttr(in, comp.overrideAttr);
    comp.bimGuid = readGuid(in);
    readList(in, comp.extraList, 4, [](ByteReader& i, std::wstring& text) { text = i.text(); });
    comp.mainCompGuid = readGuid(in);
    readTextMap(in, comp.properties);
    comp.geos.clear();
    // Smallest entry: kind, block and two counts, 4 * 4 = 16 bytes.
    comp.geos.resize(in.count(16));
    // The loop does not stop on a failure: the remaining entries get kind 0, block 0 and empty
    // lists, and geos keeps its size. The result is only usable when ok() holds.
    for (SZKLGZkgCompGeo& entry : comp.geos) {
        entry.kind = in.i32();
        entry.index.block = in.i32();
        const std::size_t setSize = in.count(4);
        for (std::size_t i = 0; i < setSize && in.ok(); ++i)
            entry.index.blockSet.insert(in.i32());
        in.plainArray(entry.index.blockList);
    }
    readAttr(in, comp.extraAttr);
}

}  // namespace ZKSmartZkg::detail
