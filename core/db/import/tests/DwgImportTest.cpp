/*
 * Checks how drawing elements become b3dm files, mesh objects, a floor configuration and project
 * parameters. Small helpers build lines, hatches, polylines and texts in millimetres, and Elements
 * keeps them alive while the importer works on raw pointers. Some tests run a whole import and
 * read the written files back through readB3dm. Others call ConvertElement, TriangulateComp and
 * ClipBySpatialFilter one after another, each working on the result of the step before, and look
 * at the geometry in between.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/db/import/CZKDBDwgImport.h"
#include "core/db/import/tests/ImportFixture.h"
#include "core/db/model/CZKDBMod.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "core/tool/util/CZKTLStrTool.h"

using namespace ImportTest;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

namespace fs = std::filesystem;

// With this matrix the coordinates given to the helpers are the drawing coordinates, so expected
// values can be read straight from the calls.
constexpr DwgMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const char* const kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An empty list is allowed and gives an element without handle, layer or colour, as the grouping
// test needs for its unnamed batch.
CDwgAttr attrs(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values)
{
    CDwgAttr attr;
    for (const auto& [key, value] : values) attr.Set(key, value);
    return attr;
}

// Handle and layer together decide the batch of an element; the colour is the same everywhere, so
// it cannot influence the grouping.
CDwgAttr placed(const wchar_t* handle, const wchar_t* layer)
{
    return attrs({{L"PSEUDO_COM_GeoHandle", handle}, {L"PSEUDO_COM_GeoLayer", layer},
                  {L"PSEUDO_COM_GeoColor", L"10,20,30"}});
}

std::unique_ptr<CDwgElement> line(CDwgAttr attr, double x0, double y0, double x1, double y1)
{
    return std::make_unique<CDwgGeoElement>(
        std::move(attr), kIdentity,
        std::make_unique<CDwgPoly3D>(std::vector<SDwgPoint>{{x0, y0, 0}, {x1, y1, 0}}, false));
}

// A hatch of `count` filled squares of side `size` millimetres in a row from (x, y).
std::unique_ptr<CDwgElement> squares(CDwgAttr attr, double x, double y, double size, int count, double z = 0)
{
    attr.Set(L"PSEUDO_COM_HatchBlock", L"HATCH");
    std::vector<SDwgPoint> points;
    std::vector<CPseudoPolyfaceMesh::Face> faces;
    for (int i = 0; i < count; ++i) {
        // A gap of one square width separates neighbours: with size 100 the left edges lie at x, x
        // + 200, x + 400 and so on.
        const double left = x + i * 2 * size;
        // Taken before the four corners are added, so it is the index of the first of them. The
        // second square starts at 4 and gives the triangles 4, 5, 6 and 4, 5 + 1, 7, that is, two
        // that share a diagonal.
        const std::uint32_t first = static_cast<std::uint32_t>(points.size());
        points.insert(points.end(), {{left, y, z}, {left + size, y, z}, {left + size, y + size, z}, {left, y + size, z}});
        faces.push_back({{first, 0}, {first + 1, 0}, {first + 2, 0}});
        faces.push_back({{first, 0}, {first + 2, 0}, {first + 3, 0}});
    }
    return std::make_unique<CDwgBlockElement>(std::move(attr), kIdentity,
                                              std::make_unique<CPseudoPolyfaceMesh>(points, faces));
}

std::unique_ptr<CDwgElement> square(CDwgAttr attr, double x, double y, double size, double z = 0)
{
    return squares(std::move(attr), x, y, size, 1, z);
}

std::unique_ptr<CDwgElement> polyline(std::vector<CDwgPolyline::Vertex> vertices, bool closed)
{
    return std::make_unique<CDwgGeoElement>(placed(L"P", L"L"), kIdentity,
                                            std::make_unique<CDwgPolyline>(std::move(vertices), closed));
}

std::unique_ptr<CDwgElement> text(const wchar_t* content, double height, CDwgAttr attr = placed(L"T", L"L"))
{
    // The same file name under which InstallTrueTypeFont places its font. The text is inserted at
    // x 1000, which the width checks subtract again.
    attr.Set(L"PSEUDO_COM_TextFont", L"simsun.ttc");
    return std::make_unique<CDwgTextElement>(std::move(attr), kIdentity, SDwgPoint{1000, 2000, 0}, content, height);
}

// Owns the elements and offers them as the raw array the importer takes. The array points into the
// vector, so it must not be used after another add or after this object is gone.
struct Elements
{
    std::vector<std::unique_ptr<CDwgElement>> owned;
    std::vector<CDwgElement*> pointers;

    Elements& add(std::unique_ptr<CDwgElement> element)
    {
        // The raw pointer is taken first, because the move below leaves element empty.
        pointers.push_back(element.get());
        owned.push_back(std::move(element));
        return *this;
    }
    SElementArray array()
    {
        return {pointers.data(), static_cast<std::int32_t>(pointers.size())};
    }
};

// The feature table and the embedded GLB of a b3dm file.
struct B3dm
{
    nlohmann::json featureTable;
    nlohmann::json batchTable;
    std::string glb;
};

B3dm readB3dm(const fs::path& path)
{
    const std::string bytes = fileText(path);
    B3dm out;
    // Anything shorter than the 28-byte header, or with another magic, comes back as an empty
    // B3dm.
    if (bytes.size() < 28 || bytes.compare(0, 4, "b3dm") != 0)
        return out;
    std::uint32_t header[7];
    // Seven 32-bit values make up the 28 bytes: magic, version and total length, then the four
    // section lengths at indexes 3 to 6. Copying them avoids reading the character buffer through
    // a pointer of another type.
    std::memcpy(header, bytes.data(), sizeof header);
    const std::size_t featureJson = header[3], featureBin = header[4], batchJson = header[5], batchBin = header[6];
    out.featureTable = nlohmann::json::parse(bytes.substr(28, featureJson));
    // A length of 0 means there is no batch table, and parsing an empty text would throw;
    // batchTable then stays null.
    if (batchJson > 0)
        out.batchTable = nlohmann::json::parse(bytes.substr(28 + featureJson + featureBin, batchJson));
    // The sections follow each other without gaps: lengths of 20, 0, 100 and 8 put the GLB at byte
    // 28 + 128 = 156.
    out.glb = bytes.substr(28 + featureJson + featureBin + batchJson + batchBin);
    return out;
}

// The numbers stored with the batches of a b3dm (its batch table's
// hierarchy), in batch order.
std::vector<int> batchNumbers(const B3dm& b3dm)
{
    std::vector<int> numbers;
    // The empty objects as fallbacks let a batch table without the hierarchy extension give an
    // empty list instead of an exception.
    const nlohmann::json hierarchy =
        b3dm.batchTable.value("extensions", nlohmann::json::object()).value("3DTILES_batch_table_hierarchy",
                                                                             nlohmann::json::object());
    for (const auto& batchClass : hierarchy.value("classes", nlohmann::json::array()))
        for (const auto& number : batchClass.at("instances").at("indexes"))
            numbers.push_back(number.get<int>());
    return numbers;
}

// Adds to the import fixture the ways to run the drawing importer, whole or for a single element,
// and to find what it wrote.
class DwgImport : public ImportFixture
{
protected:
    std::wstring OutputFolder() const { return Root() + proj->GetFolderName() + L"/primitivegltf/"; }

    std::vector<fs::path> B3dmFiles() const
    {
        std::vector<fs::path> files;
        // Iterating over a missing folder would throw; an import that wrote nothing gives an empty
        // list here.
        if (fs::exists(OutputFolder()))
            for (const auto& entry : fs::directory_iterator(OutputFolder()))
                if (entry.path().extension() == ".b3dm")
                    files.push_back(entry.path());
        // Directory order is unspecified, and the tests take files[0] as the first part. The order
        // is that of the text, so a part ending in _10 would come before _2.
        std::sort(files.begin(), files.end());
        return files;
    }

    nlohmann::json FloorConfig() const { return nlohmann::json::parse(Narrow(proj->GetFloorConfig())); }

    bool ImportElements(Elements& elements, SZKDBImptZkgOpt options = {})
    {
        // Every call gets a fresh importer, so nothing is carried over from an earlier import
        // except what the project itself holds.
        CZKDBDwgImport import(proj, options);
        return import.ImportElements(elements.array());
    }

    // The geometry the element gives its pseudo component.
    SZKLGZkgGeo Convert(std::unique_ptr<CDwgElement> element)
    {
        CZKDBDwgImport import(proj, SZKDBImptZkgOpt());
        DwgComp comp;
        import.ConvertElement(element.get(), comp);
        // The helper is meant for elements that give exactly one geometry with one part. It checks
        // this with EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(comp.record.geos.size(), 1u);
        EXPECT_EQ(comp.record.geos[0].geo.subGeos.size(), 1u);
        // Returned as a copy, because comp ends with this function.
        return comp.record.geos[0].geo.subGeos[0].geo;
    }

    // Puts an ordinary TrueType font under the name the test texts ask for. It has to run before
    // the import, and once per root, since copy_file throws when the target exists.
    void InstallTrueTypeFont()
    {
        fs::create_directories(Root() + L"editor/font");
        fs::copy_file(kTrueTypeFont, fs::path(Root() + L"editor/font/simsun.ttc"));
    }
};

}  // namespace

TEST_F(DwgImport, GoldenDrawingGivesOneB3dmWithABatchPerHandleAndLayer)
{
    const std::wstring drawing = CZKTLStrTool::CvtUtf8ToWStr(DWGWORKS_TEST_DATA "/fixture-r2000.dwg");
    SElementArray read;
    ASSERT_TRUE(BimDataFromDwg(drawing, read)) << DwgWorks::GetLastErrorText();
    // A set, so that several elements with the same handle and layer count once, just as they
    // share one batch in the file. The test reads the drawing itself to work out what the import
    // should give.
    std::set<std::pair<std::wstring, std::wstring>> drawn;
    std::set<std::wstring> layers;
    for (std::int32_t i = 0; i < read.count; ++i) {
        CDwgElement* element = read.data[i];
        if (element->GetType() == DwgTextElementType)
            continue;  // no SHX font is installed: stroke texts draw nothing
        const std::wstring layer = element->GetAttr()->Get(L"PSEUDO_COM_GeoLayer");
        drawn.emplace(element->GetAttr()->Get(L"PSEUDO_COM_GeoHandle"), layer);
        layers.insert(layer);
    }
    // Handles and layers were copied into strings above, so the elements can be released here;
    // read must not be used any more.
    CDWGDeleter::Delete(read);
    // Guards against a drawing that yields next to nothing, with which the batch count below would
    // prove little.
    ASSERT_GT(drawn.size(), 3u);

    ASSERT_TRUE(proj->ImportDwg(drawing, SZKDBImptZkgOpt())) << LastError();

    const std::vector<fs::path> files = B3dmFiles();
    ASSERT_EQ(files.size(), 1u);
    const B3dm b3dm = readB3dm(files[0]);
    EXPECT_EQ(b3dm.featureTable.value("BATCH_LENGTH", 0), static_cast<int>(drawn.size()));
    // The validator works on a file, so the GLB is taken out of the b3dm and written to a folder
    // of its own.
    TempDir check;
    check.write("drawing.glb", b3dm.glb);
    const fs::path log = check.path() / "validator.log";
    std::string reason;
    ASSERT_TRUE(ensureGltfValidator(log, reason)) << reason;
    EXPECT_EQ(runGltfValidator(check.path() / "drawing.glb", log), 0) << fileText(log);

    const std::vector<CZKDBMod*> mods = Mods(L"MESH");
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0]->GetValue(L"Param_ImportSrcType"), L"dwg");
    // The scene object must point at the very file found on disk; its path starts with a slash
    // that Root() already supplies.
    EXPECT_EQ(fs::path(Root() + mods[0]->GetPath().substr(1)), files[0]);

    const nlohmann::json config = FloorConfig();
    EXPECT_EQ(config["projectId"], Narrow(proj->GetGuid().GetText()));
    EXPECT_EQ(config["name"], "import");
    std::vector<std::string> children;
    for (const auto& child : config["children"]) children.push_back(child["name"]);
    // The set of layers is sorted, so this also checks that the children come in layer order and
    // that each layer appears once.
    std::vector<std::string> expected;
    for (const std::wstring& layer : layers) expected.push_back(Narrow(layer));
    EXPECT_EQ(children, expected);
    EXPECT_EQ(proj->GetParam(L"serialId"), L"1");
    CZKIMBoundingBox box;
    ASSERT_TRUE(proj->GetBimResBox(box));
    EXPECT_FALSE(box.IsEmpty());
}

TEST_F(DwgImport, GroupsElementsByHandleAndLayerIntoBatchesWrittenInLayerOrder)
{
    Elements elements;
    // The two lines with H1 on B share a batch, while H1 on A is separate because the layer
    // differs. With H2 on A and the line without attributes that makes four batches.
    elements.add(line(placed(L"H1", L"B"), 0, 0, 1000, 0))
        .add(line(placed(L"H1", L"B"), 0, 0, 0, 1000))
        .add(line(placed(L"H1", L"A"), 0, 0, 1000, 1000))
        .add(square(placed(L"H2", L"A"), 2000, 0, 500))
        .add(line(attrs({}), 5000, 0, 6000, 0));
    // The square covers 0 to 500 and its filter lies at 9000 to 9500, so clipping leaves nothing
    // of it, and neither a batch nor layer C may appear.
    auto clippedAway = square(placed(L"H3", L"C"), 0, 0, 500);
    clippedAway->SetSpatialFilterPoly(std::make_unique<CDwgPolyline>(
        std::vector<CDwgPolyline::Vertex>{{{9000, 9000, 0}}, {{9500, 9000, 0}}, {{9500, 9500, 0}}}, true));
    elements.add(std::move(clippedAway));
    ASSERT_TRUE(ImportElements(elements)) << LastError();

    const std::vector<fs::path> files = B3dmFiles();
    ASSERT_EQ(files.size(), 1u);
    const B3dm b3dm = readB3dm(files[0]);
    EXPECT_EQ(b3dm.featureTable.value("BATCH_LENGTH", 0), 4)
        << "(H1, A), (H2, A), (H1, B) and the unnamed one; the clipped-away one gives none";
    const nlohmann::json config = FloorConfig();
    std::vector<std::string> children;
    for (const auto& child : config["children"]) children.push_back(child["name"]);
    EXPECT_EQ(children, (std::vector<std::string>{"", "A", "B"})) << "layer C lost all its geometry";
}

TEST_F(DwgImport, SplitsFilesByWeightAndNumbersBatchesAcrossThem)
{
    Elements elements;
    // Each hatch is heavy enough that two of them pass the file limit, one alone does not.
    for (int i = 0; i < 3; ++i) {
        const std::wstring handle = L"S" + std::to_wstring(i);
        // 5000 squares give 10000 triangles per hatch. The rows are 1000 apart, so the hatches do
        // not overlap.
        elements.add(squares(placed(handle.c_str(), L"L"), 0, i * 1000.0, 100, 5000));
    }
    ASSERT_TRUE(ImportElements(elements)) << LastError();
    const std::vector<fs::path> files = B3dmFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Mods(L"MESH").size(), 2u);
    // The second hatch still goes into the first file although the two together pass the limit, so
    // a file is closed only after the batch that takes it over; the third hatch opens the next
    // file.
    EXPECT_EQ(readB3dm(files[0]).featureTable.value("BATCH_LENGTH", 0), 2);
    EXPECT_EQ(readB3dm(files[1]).featureTable.value("BATCH_LENGTH", 0), 1);
    EXPECT_EQ(batchNumbers(readB3dm(files[0])), (std::vector<int>{0, 1}));
    EXPECT_EQ(batchNumbers(readB3dm(files[1])), (std::vector<int>{2})) << "the numbers run on into the second file";
    // Both files share one stem and differ only in the part number at its end, _0 and _1.
    const std::string stem = files[0].stem().string();
    EXPECT_EQ(stem.substr(stem.size() - 2), "_0");
    EXPECT_EQ(files[1].stem().string(), stem.substr(0, stem.size() - 1) + "1");
}

TEST_F(DwgImport, EmptyOrUnreadableDrawings)
{
    Elements none;
    // A drawing without elements is a success: no file, folder or scene object is made, but the
    // floor configuration is written with an empty list of children and the serial number moves
    // on.
    ASSERT_TRUE(ImportElements(none));
    EXPECT_FALSE(fs::exists(OutputFolder()));
    EXPECT_TRUE(Mods().empty());
    EXPECT_EQ(FloorConfig()["children"], nlohmann::json::array());
    EXPECT_EQ(proj->GetParam(L"serialId"), L"1");

    // The import above has left 1 here, so the value is set back to 0 to make a change by the
    // failing import visible.
    proj->SetParam(L"serialId", L"0");
    temp.write("broken.dwg", "not a drawing");
    EXPECT_FALSE(proj->ImportDwg(temp.wide("broken.dwg"), SZKDBImptZkgOpt()));
    EXPECT_NE(LastError().find("cannot read the drawing"), std::string::npos) << LastError();
    EXPECT_EQ(proj->GetParam(L"serialId"), L"0") << "an unreadable drawing leaves the project as it was";
}

TEST_F(DwgImport, ReportsAFileThatCannotBeWrittenAndAddsNoSceneObjectForIt)
{
    fs::create_directories(Root() + proj->GetFolderName());
    // A plain file takes the name of the output folder, so the b3dm cannot be written below it.
    // The temporary stream is closed at the end of the statement, before the import starts.
    std::ofstream(Narrow(Root() + proj->GetFolderName() + L"/primitivegltf")) << "a file in the way";
    Elements elements;
    elements.add(square(placed(L"H", L"L"), 0, 0, 1000));
    EXPECT_FALSE(ImportElements(elements));
    EXPECT_NE(LastError().find("cannot write"), std::string::npos) << LastError();
    // No scene object may refer to a file that was not written.
    EXPECT_TRUE(Mods().empty());
}

TEST_F(DwgImport, ColoursAreReadAsBytesAndNeverPassBetweenElements)
{
    // A part beyond 255 keeps its low byte, so 300 becomes 300 - 256 = 44. Text that is no number
    // still counts as a set colour and gives opaque black, while an empty value leaves the colour
    // unset.
    const struct
    {
        const wchar_t* value;
        bool set;
        ZKSmartZkg::SZKLGZkgClr colour;
    } cases[] = {
        {L"255,0,0", true, {255, 0, 0, 255}}, {L"255,0,0,128", true, {255, 0, 0, 128}},
        {L"red", true, {0, 0, 0, 255}},       {L"300,0,0", true, {44, 0, 0, 255}},
        {L"", false, {0, 0, 0, 255}},
    };
    for (const auto& test : cases) {
        CZKDBDwgImport import(proj, SZKDBImptZkgOpt());
        // An element with another colour goes through the same importer first, so a colour kept
        // from it would show up in the result for comp.
        DwgComp first;
        import.ConvertElement(line(attrs({{L"PSEUDO_COM_GeoColor", L"1,2,3"}}), 0, 0, 1, 1).get(), first);
        DwgComp comp;
        import.ConvertElement(line(attrs({{L"PSEUDO_COM_GeoColor", test.value}}), 0, 0, 1, 1).get(), comp);
        const ZKSmartZkg::SZKLGZkgAttr& own = comp.record.geos[0].geo.subGeos[0].attr;
        EXPECT_EQ((own.flags & ZKSmartZkg::SZKLGZkgAttr::kColor) != 0, test.set) << test.value;
        EXPECT_EQ(own.color, test.colour) << test.value;
        EXPECT_EQ((comp.record.attr.flags & ZKSmartZkg::SZKLGZkgAttr::kColor) != 0, test.set)
            << "the base attribute is not the first element's: " << Narrow(test.value);
    }
}

TEST_F(DwgImport, PolylineWidthsGiveThinLinesBandsAndTaperedShells)
{
    using V = CDwgPolyline::Vertex;
    {
        // The number after a vertex's position bends the segment that starts there, and the next
        // two are its widths at start and end. Here the first segment is straight and the second,
        // with 0.5, becomes an arc; both have width 0.
        const SZKLGZkgGeo thin = Convert(polyline({V{{0, 0, 0}, 0, 0, 0}, V{{10, 0, 0}, 0.5, 0, 0}, V{{10, 10, 0}}}, false));
        EXPECT_EQ(thin.lineSegments.size(), 1u);
        EXPECT_EQ(thin.polylines.size(), 1u) << "the arc";
        EXPECT_TRUE(thin.shells.empty() && thin.meshes.empty());
    }
    {
        // All three segments of the closed ring have the same width of 0.5 at both ends, so they
        // are swept as one band. The check accepts it as shells or as meshes.
        const SZKLGZkgGeo band = Convert(
            polyline({V{{0, 0, 0}, 0, 0.5, 0.5}, V{{10, 0, 0}, 0, 0.5, 0.5}, V{{10, 10, 0}, 0, 0.5, 0.5}}, true));
        EXPECT_TRUE(band.lineSegments.empty());
        EXPECT_FALSE(band.shells.empty() && band.meshes.empty()) << "one swept band";
    }
    {
        // Only the first vertex carries a width. Four vertices of an open polyline make three
        // segments: one band and two thin lines.
        const SZKLGZkgGeo first = Convert(
            polyline({V{{0, 0, 0}, 0, 0.5, 0.5}, V{{10, 0, 0}}, V{{10, 10, 0}}, V{{0, 10, 0}}}, false));
        EXPECT_EQ(first.lineSegments.size(), 2u) << "thin lines after the band";
        EXPECT_FALSE(first.shells.empty() && first.meshes.empty());
    }
    {
        // The widths run from 0.2 to 0.6 and then from 0.6 to 0.1, so neither segment has a
        // constant width. The last vertex starts no segment, as the polyline is open.
        const SZKLGZkgGeo tapered = Convert(
            polyline({V{{0, 0, 0}, 0, 0.2, 0.6}, V{{10, 0, 0}, 0, 0.6, 0.1}, V{{10, 10, 0}}}, false));
        EXPECT_EQ(tapered.shells.size(), 2u) << "one quadrilateral per tapered segment";
        EXPECT_TRUE(tapered.lineSegments.empty());
    }
}

TEST_F(DwgImport, TextsTakeTheirControlCodesSizeAndMirroring)
{
    // The font has to be in place before the importer runs; the golden test shows that texts
    // without a font draw nothing.
    InstallTrueTypeFont();
    CZKDBDwgImport import(proj, SZKDBImptZkgOpt());
    // The temporary Elements lives until the end of the full statement, so its array stays valid
    // during the call.
    ASSERT_TRUE(import.ImportElements(Elements().array()));

    auto convert = [&](std::unique_ptr<CDwgElement> element) {
        DwgComp comp;
        import.ConvertElement(element.get(), comp);
        return comp.record.geos[0].geo.subGeos[0].geo;
    };
    // Only triangles enter the box, so the lines for underlining and overlining do not widen the
    // extent of the letters.
    auto boxOf = [](const SZKLGZkgGeo& geo) {
        CZKIMBoundingBox box;
        for (const auto& set : geo.trangles)
            for (const CZKIMPosition& p : set.positions) box.AddPosition(p);
        return box;
    };

    const SZKLGZkgGeo plain = convert(text(L"Text", 500));
    ASSERT_EQ(plain.trangles.size(), 1u);
    EXPECT_TRUE(plain.lineSegments.empty());
    const CZKIMBoundingBox plainBox = boxOf(plain);

    // The code %%u becomes a single line below the lowest point of the letters and is not drawn
    // itself.
    const SZKLGZkgGeo under = convert(text(L"%%uText", 500));
    ASSERT_EQ(under.lineSegments.size(), 1u);
    EXPECT_LT(under.lineSegments[0].GetBeginPoint().GetY(), plainBox.LowPt().GetY());
    // The capital O shows that the case of a control code does not matter.
    const SZKLGZkgGeo over = convert(text(L"%%OText", 500));
    ASSERT_EQ(over.lineSegments.size(), 1u);
    EXPECT_GT(over.lineSegments[0].GetBeginPoint().GetY(), plainBox.HighPt().GetY());
    EXPECT_TRUE(convert(text(L"%%cText", 500)).lineSegments.empty());
    EXPECT_NEAR(boxOf(convert(text(L"%%cText", 500))).HighPt().GetX(), plainBox.HighPt().GetX(), 1e-6)
        << "the code is not drawn";
    EXPECT_FALSE(convert(text(L"%%", 500)).trangles.empty()) << "a lone %% stays text";
    // A code with no text after it leaves no letters to draw.
    EXPECT_TRUE(convert(text(L"%%u", 500)).trangles.empty());
    // Three percent signs stand for one, so the text must be just as wide as a single one; 1000 is
    // the x of the insertion point.
    EXPECT_NEAR(boxOf(convert(text(L"%%%", 500))).HighPt().GetX() - 1000,
                boxOf(convert(text(L"%", 500))).HighPt().GetX() - 1000, 1e-6);

    // The heights 5 and 500 differ by a factor of 100, so the small box times 100 must match the
    // large one.
    const CZKIMBoundingBox small = boxOf(convert(text(L"Text", 5)));
    const CZKIMBoundingBox large = boxOf(convert(text(L"Text", 500)));
    EXPECT_NEAR((small.HighPt().GetY() - small.LowPt().GetY()) * 100, large.HighPt().GetY() - large.LowPt().GetY(),
                1e-6)
        << "small texts are made at 100 times their height and scaled back";

    CDwgAttr mirrored = placed(L"T", L"L");
    // Even the value 0 mirrors the text: the presence of the attribute decides, not its content.
    // The height stays the same while the left edge moves.
    mirrored.Set(L"PSEUDO_COM_MirrorX", L"0");
    const CZKIMBoundingBox flipped = boxOf(convert(text(L"Text", 500, mirrored)));
    EXPECT_NEAR(flipped.HighPt().GetY() - flipped.LowPt().GetY(), plainBox.HighPt().GetY() - plainBox.LowPt().GetY(),
                1e-6);
    EXPECT_NE(flipped.LowPt().GetX(), plainBox.LowPt().GetX()) << "any value mirrors";
}

TEST_F(DwgImport, FlatteningAndClippingAreIndependentOfTheFilterWinding)
{
    SZKDBImptZkgOpt options;
    // The square below lies at z 700, so a z of exactly 0 in every triangle can only come from
    // flattening.
    options.flattenZ = 1;
    CZKDBDwgImport import(proj, options);
    DwgComp comp;
    import.ConvertElement(square(placed(L"H", L"L"), 0, 0, 2000, 700).get(), comp);
    // TriangulateComp turns what ConvertElement stored in comp into batches by material, which the
    // clipping below takes as its input.
    ZKSmartPyramid::MatMap map;
    import.TriangulateComp(comp, map);
    ASSERT_FALSE(map.empty());
    for (const auto& [mat, batch] : map)
        for (const auto& [layout, set] : batch.trangleMap)
            for (const CZKIMPosition& p : set.positions) EXPECT_EQ(p.GetZ(), 0.0);

    auto clippedWidth = [&](std::vector<CDwgPolyline::Vertex> ring) {
        // This element only carries the filter; the triangles being clipped are those in the
        // copied map.
        auto element = square(placed(L"H", L"L"), 0, 0, 2000);
        element->SetSpatialFilterPoly(std::make_unique<CDwgPolyline>(std::move(ring), true));
        // Clipping changes the map in place, so each ring starts from a copy of the same unclipped
        // batches.
        ZKSmartPyramid::MatMap clipped = map;
        CZKDBDwgImport::ClipBySpatialFilter(element.get(), clipped);
        CZKIMBoundingBox box;
        for (const auto& [mat, batch] : clipped)
            for (const auto& [layout, set] : batch.trangleMap)
                for (const CZKIMPosition& p : set.positions) box.AddPosition(p);
        // An empty box has no usable corner points, so nothing left after clipping counts as width
        // 0.
        return box.IsEmpty() ? 0.0 : box.HighPt().GetX() - box.LowPt().GetX();
    };
    using V = CDwgPolyline::Vertex;
    // The filter is in drawing millimetres like the element; the batches are in metres.
    const double counterClockwise =
        clippedWidth({V{{-100, -100, 0}}, V{{1000, -100, 0}}, V{{1000, 3000, 0}}, V{{-100, 3000, 0}}});
    // The same rectangle with its corners in the opposite order.
    const double clockwise =
        clippedWidth({V{{-100, -100, 0}}, V{{-100, 3000, 0}}, V{{1000, 3000, 0}}, V{{1000, -100, 0}}});
    // The filter covers x from -100 to 1000 and the square 0 to 2000, so 0 to 1000 millimetres
    // remain, which is 1.0 in metres.
    EXPECT_NEAR(counterClockwise, 1.0, 1e-6);
    EXPECT_NEAR(clockwise, counterClockwise, 1e-9);
    EXPECT_EQ(clippedWidth({V{{5000, 5000, 0}}, V{{6000, 5000, 0}}, V{{6000, 6000, 0}}}), 0.0)
        << "a filter outside removes every batch";
}
