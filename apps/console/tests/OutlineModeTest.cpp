// The outline mode as a caller runs it: native model files written by the
// container's saver, converted by the console program, read back through the
// container's reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "apps/console/tests/ConsoleProcess.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "testing/TempDir.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Millimetres, as native model files hold them.
constexpr double kMetre = 1000.0;

// A closed box of 8 vertices and 12 triangles.
SZKLGZkgGeoTrangle box(const CZKIMPosition& low, const CZKIMPosition& high)
{
    SZKLGZkgGeoTrangle set;
    // Bits 0, 1 and 2 of the corner number select the high x, y and z. Corner 5, binary 101, is
    // therefore at high x, low y and high z.
    for (int corner = 0; corner < 8; ++corner)
        set.positions.emplace_back((corner & 1) ? high.GetX() : low.GetX(), (corner & 2) ? high.GetY() : low.GetY(),
                                   (corner & 4) ? high.GetZ() : low.GetZ());
    // Two triangles per face, in the order low z, high z, low y, high y, low x, high x. Each is
    // wound counter-clockwise as seen from outside the box, so the normals point outwards; keep
    // this when changing the numbers, which also depend on the corner order above.
    set.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return set;
}

SZKLGZkgGeoTrangle cube(const CZKIMPosition& low, double size)
{
    return box(low, {low.GetX() + size, low.GetY() + size, low.GetZ() + size});
}

// A cube with a smaller box inside it: 12 triangles of the same mesh that never show.
SZKLGZkgGeoTrangle cubeWithCore(const CZKIMPosition& low, double size)
{
    SZKLGZkgGeoTrangle set = cube(low, size);
    // For a cube of 10 m the inset is 2 m, so the core reaches from 2 m to 8 m on each axis and
    // touches no face of the cube.
    const double inset = size / 5;
    // Appending to the same triangle set, instead of adding a second one, is what makes cube and
    // core a single mesh of 24 triangles. The test of the by-mesh pattern depends on it.
    set.Append(box({low.GetX() + inset, low.GetY() + inset, low.GetZ() + inset},
                   {low.GetX() + size - inset, low.GetY() + size - inset, low.GetZ() + size - inset}));
    return set;
}

SZKLGZkgAttr colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    SZKLGZkgAttr attr;
    // The flag goes with the colour value. Tests that add a texture or properties combine further
    // bits with this one and must not overwrite it.
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = ZKSmartZkg::SZKLGZkgClr(red, green, blue, 255);
    return attr;
}

// A component whose one geometry is a sub-geometry per (attribute, geometry).
SZKLGZkgComp component(const std::wstring& name, const std::vector<std::pair<SZKLGZkgAttr, SZKLGZkgGeo>>& parts)
{
    SZKLGZkgComp comp;
    // The converted component must say "none" for its floor and its name, so real values here show
    // that the source's are not carried over.
    comp.floorName = L"F1";
    comp.name = name;
    ZKSmartZkg::SZKLGZkgCompGeo entry;
    for (const auto& [attr, geo] : parts)
        entry.geo.subGeos.push_back({attr, geo});
    comp.geos.push_back(entry);
    return comp;
}

SZKLGZkgGeo trianglesOf(SZKLGZkgGeoTrangle set)
{
    SZKLGZkgGeo geo;
    geo.trangles.push_back(std::move(set));
    return geo;
}

ZKSmartZkg::SZKLGZkgBlockHeadInfo inputHead()
{
    // The conversion must keep modelName and description but replace name with "outlinemod", so
    // the three texts are distinct.
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = L"Revit";
    head.modelName = L"办公楼";
    head.description = L"outline input";
    return head;
}

// What a written outline file holds, read back through the container's reader.
struct OutlineFile
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    unsigned floors = 0;
    std::vector<SZKLGZkgComp> comps;
    SZKLGZkgGeo geo;  // of the first component
    // An identification that the file does not hold gets no entry, so count() tells whether it was
    // written.
    std::map<std::wstring, SZKLGZkgGeo> identified;
};

OutlineFile readOutline(const std::filesystem::path& file, const std::vector<std::wstring>& identifications)
{
    OutlineFile read;
    ZKSmartFormat::CZKFTFileInStream stream;
    ZKSmartZkg::CZKLGBlockReader reader;
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so failures here are recorded and reading goes on.
    EXPECT_TRUE(stream.Open(file.string()));
    EXPECT_TRUE(reader.Init(&stream, 10, 10)) << reader.GetLastError();
    reader.GetHeadInfo(read.head);
    read.floors = reader.GetFloorNum();
    // Components are numbered within their floor, so both indices are needed to fetch one. They
    // are gathered in floor order into a single list.
    for (unsigned f = 0; f < read.floors; ++f) {
        for (unsigned c = 0; c < reader.GetFloorCompNum(f); ++c) {
            SZKLGZkgComp comp;
            EXPECT_TRUE(reader.GetCompByIndex({int(f), int(c)}, comp));
            read.comps.push_back(comp);
        }
    }
    // The component refers to its geometry by index, so the triangles take a second read. The
    // guard avoids reading element 0 of an empty list when the file holds no component or
    // geometry.
    if (!read.comps.empty() && !read.comps[0].geos.empty()) {
        EXPECT_TRUE(reader.GetGeoByIndex(read.comps[0].geos[0].index, read.geo));
    }
    for (const auto& identification : identifications) {
        SZKLGZkgGeo geo;
        // A missing identification is not a failure here, because a test may ask for one precisely
        // to see that it is gone.
        if (reader.GetGeoByIdentification(identification, geo))
            read.identified[identification] = geo;
    }
    return read;
}

std::size_t triangleCount(const SZKLGZkgGeo& geo)
{
    std::size_t count = 0;
    // Three indices make one triangle, so the 36 indices of a box count as 12.
    for (const auto& set : geo.trangles)
        count += set.indices.size() / 3;
    return count;
}

// Tells whether a point lies on the surface of the box that starts at low and has the given size,
// which is an extent and not the opposite corner.
bool onBoxSurface(const CZKIMPosition& p, const CZKIMPosition& low, const CZKIMPosition& size)
{
    const double offsets[3] = {p.GetX() - low.GetX(), p.GetY() - low.GetY(), p.GetZ() - low.GetZ()};
    const double sizes[3] = {size.GetX(), size.GetY(), size.GetZ()};
    bool onFace = false;
    for (int axis = 0; axis < 3; ++axis) {
        // Outside the box on one axis is enough to reject the point. The tolerance is a thousandth
        // of a millimetre, as the coordinates are in millimetres.
        if (offsets[axis] < -1e-3 || offsets[axis] > sizes[axis] + 1e-3)
            return false;
        // Within range on each axis, a point still needs one coordinate on a face. For a 10 m cube
        // at the origin (10000, 5000, 5000) passes, while the core corner (2000, 2000, 2000) is
        // inside and does not.
        onFace = onFace || std::abs(offsets[axis]) < 1e-3 || std::abs(offsets[axis] - sizes[axis]) < 1e-3;
    }
    return onFace;
}

class OutlineMode : public ::testing::Test
{
protected:
    // Makes the "out" folder but not the file in it. The converter does not create a missing
    // folder, as the failure cases below show.
    void SetUp() override { std::filesystem::create_directories(output.parent_path()); }

    ConsoleRun convert(const std::vector<std::pair<std::wstring, SZKLGZkgGeo>>& identified,
                       const std::vector<SZKLGZkgComp>& comps, bool byMesh = false)
    {
        // The writer takes its shared geometries as a map. If an identification is listed twice,
        // the first one is kept.
        std::map<std::wstring, SZKLGZkgGeo> shared(identified.begin(), identified.end());
        const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(input.string(), inputHead(), shared, comps);
        // A failed write is recorded, yet the console still runs, because this method has to
        // return a result.
        EXPECT_TRUE(written) << written.reason();
        return runConsole(dir, outlineFlags(byMesh));
    }

    std::vector<std::string> outlineFlags(bool byMesh) const
    {
        // Keep the output flag last: the failure test swaps it through flags.back().
        return {"--outline_mod", std::string("--outline_mod_pattern=") + (byMesh ? "true" : "false"),
                "--outline_mod_input=" + input.string(), "--outline_mod_output=" + output.string()};
    }

    // Must be declared before input and output, since members are initialised in declaration order
    // and both paths are built from it.
    TempDir dir{"console-outline"};
    const std::filesystem::path input = dir.path() / "模型.zkg";
    const std::filesystem::path output = dir.path() / "out" / "outline.zkg";
};

// Where the vertices of a geometry lie: on the surface of each box, and on none.
struct VertexPlaces
{
    // Holds one count per box, in the order of the lows passed to placesOf. A vertex on a face
    // that two boxes share is counted for both, so the counts can add up to more than the number
    // of vertices.
    std::vector<std::size_t> onBox;
    std::size_t elsewhere = 0;
};

VertexPlaces placesOf(const SZKLGZkgGeo& geo, const std::vector<CZKIMPosition>& lows, const CZKIMPosition& size)
{
    VertexPlaces places;
    places.onBox.resize(lows.size());
    for (const auto& set : geo.trangles) {
        for (const auto& p : set.positions) {
            bool placed = false;
            for (std::size_t i = 0; i < lows.size(); ++i) {
                const bool on = onBoxSurface(p, lows[i], size);
                places.onBox[i] += on ? 1 : 0;
                // One matching box is enough. The vertex goes into elsewhere only after it has
                // missed each box in turn.
                placed = placed || on;
            }
            places.elsewhere += placed ? 0 : 1;
        }
    }
    return places;
}

// A compact block of 20 x 20 x 10 m (a compact model renders in few views):
// a red cube with a hidden core, a cube of a second attribute that gives
// the same material, a textured cube, and a shared slab placed three times.
TEST_F(OutlineMode, WritesTheVisibleShellOfEachSourceAttributeAsOneComponent)
{
    SZKLGZkgAttr textured = colour(0, 200, 0);
    // Adds the texture bit to the colour bit. The texture text is the identification under which
    // the image is stored below, and the two must agree.
    textured.flags |= SZKLGZkgAttr::kTexture;
    textured.texture = L"roof";
    SZKLGZkgGeo roofImage;
    // An identified geometry that holds an image and no triangles: a single pixel of four bytes,
    // which is compared after the conversion.
    roofImage.images.resize(1);
    roofImage.images[0].width = 1;
    roofImage.images[0].height = 1;
    roofImage.images[0].pixels = {10, 20, 30, 255};
    // Has the colour of the plain red attribute and differs from it in the properties alone, which
    // is the case where two source attributes must end in one geometry.
    SZKLGZkgAttr redWithProperties = colour(255, 0, 0);
    redWithProperties.flags |= SZKLGZkgAttr::kProperties;
    redWithProperties.properties[L"layer"] = L"walls";
    const std::vector<CZKIMPosition> slabLows = {
        {10 * kMetre, 10 * kMetre, 0}, {10 * kMetre, 10 * kMetre, 3 * kMetre}, {10 * kMetre, 10 * kMetre, 6 * kMetre}};
    SZKLGZkgGeo slabs;
    // Each include names the shared slab and moves it to its place. The slab is 3 m high, so lows
    // at 0, 3 and 6 m stack the placements without a gap.
    for (const CZKIMPosition& low : slabLows)
        slabs.includes.push_back({L"slab", translate_transf({low.GetX(), low.GetY(), low.GetZ()})});

    const CZKIMPosition cubeSize(10 * kMetre, 10 * kMetre, 10 * kMetre);
    const CZKIMPosition redLow(0, 0, 0);
    const CZKIMPosition sameMaterialLow(10 * kMetre, 0, 0);
    const CZKIMPosition texturedLow(0, 10 * kMetre, 0);
    const ConsoleRun run = convert(
        {{L"roof", roofImage}, {L"slab", trianglesOf(box({0, 0, 0}, {10 * kMetre, 10 * kMetre, 3 * kMetre}))}},
        {component(L"a", {{colour(255, 0, 0), trianglesOf(cubeWithCore(redLow, 10 * kMetre))}}),
         component(L"b", {{textured, trianglesOf(cube(texturedLow, 10 * kMetre))}}),
         component(L"c", {{redWithProperties, trianglesOf(cube(sameMaterialLow, 10 * kMetre))},
                          {colour(255, 255, 0), slabs}})});
    // Stops here on failure, as there would be no output file to read back.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The working folder beside the program must be gone after a successful run too.
    EXPECT_FALSE(std::filesystem::exists(consoleFolder() + "tmp_outline_cvt"));

    const OutlineFile file = readOutline(output, {L"roof", L"slab"});
    EXPECT_EQ(file.head.name, L"outlinemod");
    EXPECT_EQ(file.head.modelName, L"办公楼");
    EXPECT_EQ(file.head.description, L"outline input");
    ASSERT_EQ(file.floors, 1u);
    ASSERT_EQ(file.comps.size(), 1u);
    const SZKLGZkgComp& comp = file.comps[0];
    for (const std::wstring& text :
         {comp.floorName, comp.name, comp.specialty.name, comp.mainType.name, comp.subType.name})
        EXPECT_EQ(text, L"none");
    // 36 characters is the usual written form of a GUID: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(comp.attrGuid.GetText().size(), 36u);
    EXPECT_EQ(comp.bimGuid.GetText().size(), 36u);
    EXPECT_NE(comp.attrGuid, comp.bimGuid);
    ASSERT_EQ(comp.geos.size(), 1u);
    // Textures are carried over; placed meshes become triangles.
    EXPECT_EQ(file.identified.count(L"slab"), 0u);
    ASSERT_EQ(file.identified.count(L"roof"), 1u);
    ASSERT_EQ(file.identified.at(L"roof").images.size(), 1u);
    EXPECT_EQ(file.identified.at(L"roof").images[0].pixels, roofImage.images[0].pixels);

    // One geometry per source attribute that kept triangles, in millimetres on its boxes.
    ASSERT_EQ(file.geo.subGeos.size(), 3u);
    // The pointers lead into file.geo, so file must outlive the map. Colour works as a key because
    // the three expected geometries differ in it.
    std::map<ZKSmartZkg::SZKLGZkgClr, const ZKSmartZkg::SZKLGZkgSubGeo*> byColour;
    for (const auto& sub : file.geo.subGeos)
        byColour[sub.attr.color] = &sub;
    const auto& red = *byColour.at(colour(255, 0, 0).color);
    // Component a, with plain red, comes before component c in the input, so the merged geometry
    // takes the attribute without properties.
    EXPECT_EQ(red.attr.flags & SZKLGZkgAttr::kProperties, 0) << "the first attribute seen names the geometry";
    // Both red cubes are passed, since their triangles are expected together in this one geometry.
    const VertexPlaces onRed = placesOf(red.geo, {redLow, sameMaterialLow}, cubeSize);
    EXPECT_GT(onRed.onBox[0], 0u);
    EXPECT_GT(onRed.onBox[1], 0u);
    // The corners of the core lie at 2 m and 8 m, on neither cube's surface, so a single triangle
    // kept from it would show up in this count.
    EXPECT_EQ(onRed.elsewhere, 0u) << "the core inside the red cube is dropped";
    // Two cubes of 12 triangles give the limit of 24. With the hidden core the source would come
    // to 36.
    EXPECT_LE(triangleCount(red.geo), 24u);

    const auto& texturedShell = *byColour.at(textured.color);
    EXPECT_EQ(texturedShell.attr.texture, L"roof");
    EXPECT_EQ(placesOf(texturedShell.geo, {texturedLow}, cubeSize).elsewhere, 0u);
    EXPECT_GT(triangleCount(texturedShell.geo), 0u);

    const auto& slabShells = byColour.at(colour(255, 255, 0).color)->geo;
    // Here the box size is that of the slab, 3 m high, and not that of the cubes.
    const VertexPlaces onSlabs = placesOf(slabShells, slabLows, {10 * kMetre, 10 * kMetre, 3 * kMetre});
    for (std::size_t count : onSlabs.onBox)
        EXPECT_GT(count, 0u) << "every placement of the shared slab is kept";
    EXPECT_EQ(onSlabs.elsewhere, 0u);
}

TEST_F(OutlineMode, ByMeshKeepsAPartlyVisibleMeshWhole)
{
    const ConsoleRun run =
        convert({}, {component(L"a", {{colour(255, 0, 0), trianglesOf(cubeWithCore({0, 0, 0}, 10 * kMetre))}})},
                true);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const OutlineFile file = readOutline(output, {});
    ASSERT_EQ(file.geo.subGeos.size(), 1u);
    // 12 triangles of the cube and 12 of its core. The core never shows, but it belongs to a mesh
    // that does, so this pattern keeps it.
    EXPECT_EQ(triangleCount(file.geo.subGeos[0].geo), 24u);
}

// Failures before any rendering: the fixed line, the reason on standard error,
// nothing written and an existing file kept.
TEST_F(OutlineMode, FailsWithItsLineAndItsReasonAndLeavesNoOutput)
{
    const std::vector<SZKLGZkgComp> cubeModel = {
        component(L"a", {{colour(255, 0, 0), trianglesOf(cube({0, 0, 0}, 10 * kMetre))}})};
    // Returns nothing, which is what lets it use ASSERT_TRUE. A fatal failure leaves the lambda
    // but not the test.
    const auto writeInput = [&](const std::vector<SZKLGZkgComp>& comps) {
        ASSERT_TRUE(ZKSmartTool::WriteZkgFile(input.string(), inputHead(), {}, comps));
    };
    // Flips a byte inside the first geometry block, after the file header and the head block.
    const auto damageInput = [&] {
        // Opening for both reading and writing keeps the content; output mode alone would truncate
        // the file.
        std::fstream file(input, std::ios::in | std::ios::out | std::ios::binary);
        std::uint64_t headLength = 0;
        file.seekg(16 + 4);
        file.read(reinterpret_cast<char*>(&headLength), sizeof headLength);
        // The head block varies in length, so the position is worked out from the length just
        // read. With a headLength of 100 it is 16 + 12 + 100 + 4 + 12 + 8 = 152.
        const std::streamoff geometryPayload = std::streamoff(16 + 12 + headLength + 4 + 12 + 8);
        file.seekg(geometryPayload);
        // Exclusive or with a value other than zero changes the byte whatever it was, so the
        // damage cannot turn out to be no change.
        const char byte = char(file.get() ^ 0x5A);
        // Reading moved the position on by one, so it is set back to overwrite the same byte. A
        // file stream also needs a seek between a read and a write.
        file.seekp(geometryPayload);
        file.put(byte);
    };
    const auto noOpenGl = [&] {
        writeInput(cubeModel);
        // Set in the test's own environment, from which the console started next inherits it. The
        // loop unsets it after the run.
        setenv("ZK_NO_EGL", "1", 1);
    };
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* reason;
        // Where this case tells the console to write, which need not be the fixture's output path.
        std::filesystem::path to;
    };
    // Without OpenGL as well, so that a reason about the output shows it was found before the rendering.
    const Case cases[] = {
        {"a missing input", [&] { std::filesystem::remove(input); }, "cannot read ", output},
        {"a damaged input",
         [&] {
             writeInput(cubeModel);
             damageInput();
         },
         "cannot read ", output},
        {"an input without geometry", [&] { writeInput({component(L"empty", {})}); }, "no triangle or line geometry",
         output},
        {"an input of lines only",
         [&] {
             SZKLGZkgGeo lines;
             lines.lineSegments.emplace_back(CZKIMPosition(0, 0, 0), CZKIMPosition(kMetre, 0, 0));
             writeInput({component(L"lines", {{colour(1, 2, 3), lines}})});
         },
         "", output},
        {"no OpenGL", noOpenGl, "OpenGL", output},
        {"an output in a missing folder", noOpenGl, "No such file or directory", dir.path() / "absent" / "o.zkg"},
        {"a folder in place of the output", noOpenGl, "is a folder", output.parent_path()},
        {"an output where nothing can be made", noOpenGl, "cannot create /proc/", "/proc/outline.zkg"},
    };
    for (const Case& c : cases) {
        // Runs before the console in each turn and brings the input into the state the case needs.
        // The first case finds no input yet, and remove then returns false without throwing.
        c.prepare();
        std::vector<std::string> flags = outlineFlags(false);
        flags.back() = "--outline_mod_output=" + c.to.string();
        const ConsoleRun run = runConsole(dir, flags);
        // Unset straight after the run, so that the setting does not reach the next case or the
        // run after the loop.
        unsetenv("ZK_NO_EGL");
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, "cvt outline mod error\n") << c.what;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(run.err.empty()) << c.what;
        // Looks at the fixture's output path in each case, also in those that direct the console
        // elsewhere.
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
    }

    writeInput(cubeModel);
    {
        // The inner block closes the stream, so the text is on disk before the console starts.
        std::ofstream existing(output);
        existing << "kept";
    }
    // The model is readable and OpenGL is no longer turned off, so the existing file is the one
    // obstacle set up for this run.
    const ConsoleRun run = runConsole(dir, outlineFlags(false));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt outline mod error\n");
    EXPECT_EQ(run.err, "the output file exists already\n");
    // The exact content shows that the file was neither truncated nor replaced on the way to the
    // error.
    EXPECT_EQ(dir.read("out/outline.zkg"), "kept");
}

}  // namespace
