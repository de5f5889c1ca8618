/*
 * Builds the sample content that the block file tests write and compare, and turns records into
 * bytes for comparison. Small helpers produce quads, attributes, a geometry with many kinds of
 * content, and components; makeFixture joins them with two identified geometries that the rich
 * geometry refers to by name. writeFixture sends the result through the saver into a memory buffer
 * and returns a copy of the bytes. The bytesOf overloads use the same record writers as the file
 * format, so two records match when their stored forms match.
 */
#include "platform/zkg/tests/ZkgFixture.h"

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/CZKLGBlockSaver.h"
#include "platform/zkg/detail/RecordCodec.h"

#include <cstdlib>
#include <stdexcept>

namespace zkgtest {

using namespace ZKSmartZkg;
using ZKIM::GeometryModelResource::CZKIMMesh;
using ZKIM::GeometryModelResource::CZKIMShell;
using ZKIM::GeometryModelResource::CZKIMVisualPolyFaceMesh;
using ZKIM::GeometryModelResource::CZKIMVisualShell;
using ZKIM::GeometryModelResource::SZKIMColour;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundArc;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// A 1 x 1 red PNG.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
    0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A square with sides of 1000 at height z, split into two triangles along the diagonal from vertex
// 0 to vertex 2. The short form has only positions and indices, so both the presence and the
// absence of the optional arrays get exercised.
SZKLGZkgGeoTrangle quad(double z, bool withAllArrays)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, z}, {1000, 0, z}, {1000, 1000, z}, {0, 1000, z}};
    set.indices = {0, 1, 2, 0, 2, 3};
    if (!withAllArrays)
        return set;
    set.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    set.normals.assign(4, CZKIMVector(0, 0, 1));
    set.batchIds = {7, 7, 8, 8};
    set.materialIds = {1, 2, 3, 4};
    set.outlineCoords = {1, 2, 3, 4};
    // One flag for each of the six indices, whereas the other optional arrays have one entry for
    // each of the four vertices.
    set.edgeFlags = {1, 0, 1, 0, 1, 1};
    SZKLGZkgSkin skin;
    skin.joints[0] = 3;
    skin.weights[0] = 0.75f;
    set.skinning.assign(4, skin);
    return set;
}

SZKLGZkgAttr colourAttr(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SZKLGZkgAttr attr;
    // The flag bit makes the colour count; a colour without it is ignored when attributes are
    // compared.
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = SZKLGZkgClr(r, g, b, 255);
    return attr;
}

// Fills one geometry with many kinds of primitives, so that a writer and a reader that disagree
// about one of them fail the round trip. Images are left to the texture in makeFixture.
SZKLGZkgGeo richGeo()
{
    SZKLGZkgGeo geo;
    geo.trangles.push_back(quad(0, true));
    geo.lineSegments.emplace_back(CZKIMPosition(0, 0, 0), CZKIMPosition(0, 0, 3000));
    geo.arcs.emplace_back(CZKIMPosition(0, 0, 0), CZKIMPosition(500, 0, 0), 1.5, CZKIMVector(0, 0, 1));
    geo.boundArcs.emplace_back(CZKIMPosition(10, 0, 0), CZKIMPosition(510, 0, 0), 3.0, CZKIMVector(0, 0, 1));
    geo.polylines.emplace_back(std::vector<CZKIMPosition>{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, true);
    // The face list gives the number of corners and then their vertex indices: 3, followed by 0,
    // 1, 2.
    geo.shells.emplace_back(std::vector<CZKIMPosition>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<int>{3, 0, 1, 2});
    CZKIMMesh mesh;
    mesh.AddColPts({{0, 0, 0}, {0, 1, 0}});
    mesh.AddColPts({{1, 0, 0}, {1, 1, 0}});
    mesh.SetClosedFlag(false);
    geo.meshes.push_back(mesh);
    // One texture coordinate for each of the three shell vertices.
    CZKIMVisualShell visual(geo.shells.front(), {{0, 0}, {1, 0}, {0, 1}});
    geo.visualShells.push_back(visual);
    CZKIMVisualPolyFaceMesh faces;
    faces.AddFaces(visual, L"brick");
    // The same shell is added again with a colour in place of a material name, so both forms of
    // the call are stored.
    faces.AddFaces(visual, L"", SZKIMColour{10, 20, 30, 40});
    geo.polyFaceMeshes.push_back(faces);
    SZKLGZkgGeoPipe pipe;
    pipe.points = {{0, 0, 0}, {0, 0, 2000}, {1000, 0, 2000}};
    pipe.radius = 50;
    geo.pipes.push_back(pipe);
    geo.references.push_back({L"ref", ZKIM::GeometryPrimitiveResource::scale_transf(2)});
    // The name has to match the identified geometry in makeFixture. It is placed twice, once
    // shifted and once turned, so the two entries differ only in their transform.
    geo.includes.push_back({L"mesh-1", ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(5000, 0, 0))});
    geo.includes.push_back({L"mesh-1", ZKIM::GeometryPrimitiveResource::rotate_transf(0.5, CZKIMVector(0, 0, 1))});
    SZKLGZkgAttr textured;
    textured.flags = SZKLGZkgAttr::kTexture | SZKLGZkgAttr::kTransf;
    // Refers to the identified geometry that carries the images, again by name.
    textured.texture = L"tex-1";
    textured.transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 0, 100));
    SZKLGZkgGeo inner;
    inner.trangles.push_back(quad(50, false));
    SZKLGZkgGeo nested;
    nested.lineSegments.emplace_back(CZKIMPosition(1, 1, 1), CZKIMPosition(2, 2, 2));
    // The vectors store copies, so each level has to be complete before it is added to its parent:
    // the green line first, then the inner quad with it, then the whole under the textured
    // attribute.
    inner.subGeos.push_back({colourAttr(0, 255, 0), nested});
    geo.subGeos.push_back({textured, inner});
    return geo;
}

SZKLGZkgComp makeComp(const std::wstring& floor, const std::wstring& name, SZKLGZkgGeo geo)
{
    SZKLGZkgComp comp;
    comp.floorName = floor;
    // F1 gets order 1 and any other name gets 2, so a third floor would need a change here.
    comp.floorOrder = floor == L"F1" ? 1 : 2;
    comp.floorLevel = 3000.5;
    comp.floorHeight = 2999.25;
    comp.attrGuid.SetText(L"0123abcd-0000-4000-8000-00000000beef");
    comp.name = name;
    comp.specialty = {L"土建", 1};
    comp.mainType = {L"墙", 2};
    comp.subType = {L"轴网", 3};
    comp.attr = colourAttr(200, 100, 50);
    // The bit is added to the colour bit already set by colourAttr; a plain assignment would lose
    // the colour.
    comp.attr.flags |= SZKLGZkgAttr::kProperties;
    comp.attr.properties = {{L"材质", L"混凝土"}, {L"k", L"v"}};
    comp.overrideAttr.extFlags = SZKLGZkgAttr::kRoughness | SZKLGZkgAttr::kNoShadow;
    comp.overrideAttr.roughness = 0.25;
    // The text does not have the form of a GUID, unlike the one above, and still has to come back
    // unchanged.
    comp.bimGuid.SetText(L"name-not-a-guid");
    comp.extraList = {L"a", L"b"};
    comp.properties = {{L"高度", L"3000"}};
    SZKLGZkgCompGeo entry;
    entry.geo = std::move(geo);
    // Sample locator values. The round-trip test replaces only the block number before it
    // compares, so these lists are compared as given here.
    entry.index.blockSet = {4, 2};
    entry.index.blockList = {9};
    comp.geos.push_back(entry);
    return comp;
}

}  // namespace

Fixture makeFixture()
{
    Fixture fixture;
    fixture.head.name = L"test";
    fixture.head.modelName = L"模型";
    fixture.head.index = 3;
    fixture.head.transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(1, 2, 3));

    SZKLGZkgGeo texture;
    SZKLGZkgGeoImageStream png;
    png.name = L"red.png";
    png.format = L"png";
    png.text = L"third";
    // Has to be set before the stream is added below, because copying a stream whose size is 0
    // drops its data.
    png.size = static_cast<std::uint32_t>(kPng.size());
    png.data = kPng;
    texture.imageStreams.push_back(png);
    SZKLGZkgGeoImage raw;
    raw.width = 2;
    raw.height = 1;
    raw.name = L"raw";
    // Two pixels of four bytes, matching the width of 2 and height of 1. The copy made by
    // push_back keeps them only because both extents are set.
    raw.pixels = {255, 0, 0, 255, 0, 0, 255, 128};
    texture.images.push_back(raw);
    // The round-trip test reads the texture back as entry 0 of this list, so it has to stay first.
    fixture.identified.emplace_back(L"tex-1", texture);

    SZKLGZkgGeo mesh;
    mesh.trangles.push_back(quad(0, false));
    fixture.identified.emplace_back(L"mesh-1", mesh);

    // F1 appears again after F2 below, so the file has to gather components of one floor that were
    // not added in a row.
    fixture.comps.push_back(makeComp(L"F1", L"wall", richGeo()));
    SZKLGZkgGeo lines;
    lines.lineSegments.emplace_back(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0));
    fixture.comps.push_back(makeComp(L"F2", L"beam", lines));
    SZKLGZkgGeo slab;
    slab.trangles.push_back(quad(3000, false));
    SZKLGZkgComp third = makeComp(L"F1", L"slab", slab);
    // The slab holds the same geometry twice, which gives a component with more than one entry to
    // load.
    third.geos.push_back(third.geos.front());
    fixture.comps.push_back(third);
    return fixture;
}

std::vector<std::uint8_t> writeFixture(const Fixture& fixture)
{
    ZKSmartFormat::SZKFTAllocBuffer buffer;
    std::int64_t length = 0;
    {
        ZKSmartFormat::CZKFTAllocBufferOutStream stream(&buffer);
        CZKLGBlockSaver saver(4);
        // After the first failure the remaining calls are skipped, and the check below throws, so
        // a test does not go on with an incomplete file.
        bool ok = saver.Init(&stream, fixture.head, "", 1000);
        for (const auto& [identification, geo] : fixture.identified)
            ok = ok && saver.AddIdentificationGeo(identification, geo);
        for (const auto& comp : fixture.comps)
            ok = ok && saver.AddComp(comp);
        ok = ok && saver.WriteEnd();
        if (!ok)
            throw std::runtime_error("fixture not written");
        // The length comes from the stream and has to be taken before the stream goes out of
        // scope. The buffer itself outlives it and is freed here after its bytes are copied.
        length = stream.Tell();
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.data);
    std::vector<std::uint8_t> file(bytes, bytes + length);
    std::free(buffer.data);
    return file;
}

std::vector<std::uint8_t> bytesOf(const SZKLGZkgGeo& geo)
{
    std::vector<std::uint8_t> bytes;
    detail::ByteWriter out(bytes);
    detail::writeGeo(out, geo);
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const SZKLGZkgComp& comp)
{
    std::vector<std::uint8_t> bytes;
    detail::ByteWriter out(bytes);
    std::vector<std::int32_t> blocks;
    // Collects one block number for each geometry entry, in the same order, as writeComp takes
    // them from this list. Components that differ only in the content of their geometries give
    // equal bytes.
    for (const auto& entry : comp.geos)
        blocks.push_back(entry.index.block);
    detail::writeComp(out, comp, blocks);
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const SZKLGZkgBlockHeadInfo& head)
{
    std::vector<std::uint8_t> bytes;
    detail::ByteWriter out(bytes);
    detail::writeHeadInfo(out, head);
    return bytes;
}

}  // namespace zkgtest
