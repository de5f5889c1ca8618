// Where elements land: object coordinate systems, block references, units and
// spatial filters, as world points a hand computation gives.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/dwgworks/detail/ElementBuilder.h"
#include "platform/dwgworks/detail/RecordReader.h"
#include "platform/dwgworks/tests/DwgTestDrawing.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"

namespace {

using Json = nlohmann::json;
constexpr double placementPi = 3.14159265358979323846;

Json line(double x0, double y0, double x1, double y1, const std::string& layer = "0")
{
    return {{"type", "LINE"}, {"startPoint", xyz(x0, y0, 0)}, {"endPoint", xyz(x1, y1, 0)}, {"layer", layer}};
}

Json insert(const std::string& block, double x, double y, double rotation = 0, double sx = 1, double sy = 1)
{
    return {{"type", "INSERT"}, {"name", block}, {"insertionPoint", xyz(x, y, 0)}, {"rotation", rotation},
            {"xScale", sx}, {"yScale", sy}, {"zScale", 1}, {"extrusionDirection", xyz(0, 0, 1)}};
}

// A MINSERT: the block in columns x rows cells.
Json grid(const std::string& block, int columns, int rows)
{
    Json cells = insert(block, 0, 0);
    cells["columnCount"] = columns;
    cells["rowCount"] = rows;
    cells["columnSpacing"] = 2;
    cells["rowSpacing"] = 2;
    return cells;
}

// Whether the drawing expands within the limits; the reason when not.
bool expandsWithin(const DwgTestDrawing& drawing, const DwgWorks::detail::ExpansionLimits& limits,
                   std::string& reason)
{
    DwgWorks::detail::RecordReader reader;
    std::istringstream records(drawing.Records());
    for (std::string text; std::getline(records, text);)
        if (!reader.AddLine(text, reason)) return false;
    DwgWorks::detail::Elements out;
    std::vector<std::string> warnings;
    const bool built = DwgWorks::detail::buildElements(reader.Result(), limits, out, warnings, reason);
    if (!built) EXPECT_TRUE(out.empty()) << "a refused expansion leaves nothing";
    return built;
}

void expectAt(const WorldPoint& p, double x, double y, double z = 0)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(Placement, NegativeExtrusionMirrorsTheObjectSystem)
{
    const Json polyline = {{"type", "LWPOLYLINE"}, {"extrusionDirection", xyz(0, 0, -1)}, {"elevation", 2},
                           {"vertices", {{{"x", 1}, {"y", 0}}, {{"x", 0}, {"y", 1}}}}};
    const Json tilted = {{"type", "CIRCLE"}, {"center", xyz(0, 0, 0)}, {"radius", 1},
                         {"extrusionDirection", xyz(1, 0, 0)}};
    BuiltElements elements(DwgTestDrawing().Entity(polyline).Entity(tilted).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    const std::vector<WorldPoint> points = worldPoints(elements[0]);
    expectAt(points[0], -1, 0, -2);
    expectAt(points[1], 0, 1, -2);
    // Extrusion (1, 0, 0): the object x axis is world y (z cross the normal).
    expectAt(worldPoints(elements[1])[0], 0, 1, 0);
}

TEST(Placement, BlockReferencesRotateScaleAndNest)
{
    DwgTestDrawing drawing;
    drawing.Block("B1").Entity(line(0, 0, 3, 4));
    drawing.Block("B2").Entity(line(0, 0, 3, 4)).Entity(insert("B1", 5, 0, placementPi / 2, 2, 2));
    drawing.Block("BASED", 1, 1).Entity(line(1, 1, 2, 1));
    drawing.ModelSpace()
        .Entity(insert("B1", 100, 0, placementPi / 4, -1, 1))
        .Entity(insert("B2", 200, 0))
        .Entity(insert("BASED", 50, 50, placementPi / 2));
    TempDir dir;
    dir.write("references.jsonl", drawing.Records());
    keepAsFuzzSeed(dir.file("references.jsonl"), "dwg_records_fuzz", "references.jsonl");
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 4u);
    const double h = std::sqrt(0.5);
    // (3, 4) mirrored in x, turned 45 degrees, moved to (100, 0).
    expectAt(worldPoints(elements[0])[1], 100 - 7 * h, h);
    expectAt(worldPoints(elements[1])[1], 203, 4);
    // Inside B2: (3, 4) scaled 2, turned 90 degrees, moved by (5, 0), then by (200, 0).
    expectAt(worldPoints(elements[2])[1], 197, 6);
    // The base point lands on the insertion point.
    const std::vector<WorldPoint> based = worldPoints(elements[3]);
    expectAt(based[0], 50, 50);
    expectAt(based[1], 50, 51);
}

TEST(Placement, MultipleInsertsRepeatTheBlockOnARotatedGrid)
{
    Json cells = insert("P", 100, 0, placementPi / 2);
    cells["columnCount"] = 2;
    cells["rowCount"] = 3;
    cells["columnSpacing"] = 10;
    cells["rowSpacing"] = 5;
    DwgTestDrawing drawing;
    drawing.Block("P").Entity(line(0, 0, 1, 0));
    drawing.ModelSpace().Entity(cells);
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 6u);
    // Row 2, column 1: the cell offset (10, 10) turned 90 degrees.
    expectAt(worldPoints(elements[5])[0], 90, 10);
    expectAt(worldPoints(elements[5])[1], 90, 11);
}

TEST(Placement, UnitsScaleToMillimetres)
{
    const struct
    {
        int insunits;
        double millimetres;
        bool warned;
    } cases[] = {{0, 1, false}, {1, 25.4, false}, {4, 1, false}, {6, 1000, false}, {14, 100, false}, {99, 1, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.insunits);
        BuiltElements elements(DwgTestDrawing(test.insunits).Entity(line(0, 0, 2, 0)).Records());
        ASSERT_TRUE(elements.ok) << elements.reason;
        expectAt(worldPoints(elements[0])[1], 2 * test.millimetres, 0);
        EXPECT_EQ(elements.reason.find("drawing units") != std::string::npos, test.warned) << elements.reason;
    }
}

// Identity filter matrices; the inverse block matrix takes the world boundary
// of the clip into block space.
Json clipped(Json reference, double blockX, std::vector<std::pair<double, double>> corners)
{
    Json vertices = Json::array();
    for (const auto& [x, y] : corners) vertices.push_back({{"x", x}, {"y", y}});
    const Json identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    reference["clip"] = {{"vertices", vertices}, {"matrix", identity},
                         {"invertBlockMatrix", {1, 0, 0, -blockX, 0, 1, 0, 0, 0, 0, 1, 0}}};
    return reference;
}

std::vector<SDwgPoint> filterOf(CDwgElement& element)
{
    const CDwgPolyline* filter = element.GetSpatialFilterPoly();
    if (!filter) return {};
    EXPECT_TRUE(filter->GetClosedFlag());
    SDwgPointArray points = filter->GetPoints();
    std::vector<SDwgPoint> result(points.data, points.data + points.count);
    CDWGDeleter::Delete(points);
    return result;
}

TEST(Placement, SpatialFiltersFollowTheirReferenceInMillimetres)
{
    DwgTestDrawing drawing(6);
    drawing.Block("C").Entity(line(0, 0, 1, 1)).Entity(insert("D", 1, 0));
    drawing.Block("D").Entity(line(0, 0, 1, 0));
    drawing.ModelSpace()
        .Entity(clipped(insert("C", 100, 0), 100, {{100, 0}, {105, 5}}))
        .Entity(clipped(insert("C", 200, 0), 100, {{100, 0}, {105, 0}, {105, 5}}))
        .Entity(line(0, 0, 1, 0));
    TempDir dir;
    dir.write("filters.jsonl", drawing.Records());
    keepAsFuzzSeed(dir.file("filters.jsonl"), "dwg_records_fuzz", "filters.jsonl");
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 5u);
    // Two corners make a rectangle; the nested reference shares the outer filter.
    for (std::size_t i : {0u, 1u}) {
        const std::vector<SDwgPoint> filter = filterOf(elements[i]);
        ASSERT_EQ(filter.size(), 4u);
        EXPECT_NEAR(filter[2].x, 105000, 1e-6);
        EXPECT_NEAR(filter[2].y, 5000, 1e-6);
    }
    // The reference moved to x = 200 after clipping: the filter moves with it.
    const std::vector<SDwgPoint> moved = filterOf(elements[2]);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NEAR(moved[0].x, 200000, 1e-6);
    EXPECT_NEAR(moved[1].x, 205000, 1e-6);
    EXPECT_EQ(elements[4].GetSpatialFilterPoly(), nullptr);
}

TEST(Placement, ReferencesToMissingExternalOrOwnBlocksGiveNothing)
{
    DwgTestDrawing drawing;
    drawing.Block("XREF", 0, 0, true).Entity(line(0, 0, 1, 0));
    drawing.Block("LOOP").Entity(line(0, 0, 1, 0)).Entity(insert("LOOP", 1, 0));
    drawing.ModelSpace().Entity(insert("MISSING", 0, 0)).Entity(insert("XREF", 0, 0)).Entity(insert("LOOP", 0, 0));
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    EXPECT_EQ(elements.size(), 1u) << "a block inside itself is expanded once";
}

TEST(Placement, DimensionsAndTablesShowTheirBlocksInPlace)
{
    DwgTestDrawing drawing;
    drawing.Layer("DIM", 4);
    drawing.Block("*D1").Entity(line(10, 10, 20, 10)).Entity(line(0, 0, 1, 0, "DIM"));
    drawing.Block("*T1").Entity(line(5, 5, 6, 5));
    drawing.ModelSpace()
        .Entity({{"type", "DIMENSION"}, {"name", "*D1"}, {"layer", "DIM"}, {"handle", "D0"}})
        .Entity({{"type", "ACAD_TABLE"}, {"blockRecordHandle", "B1"}, {"handle", "E0"}});
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 3u);
    expectAt(worldPoints(elements[0])[1], 20, 10);
    EXPECT_EQ(attribute(elements[0], L"PSEUDO_COM_GeoLayer"), L"DIM") << "layer 0 inside takes the dimension's";
    EXPECT_EQ(attribute(elements[0], L"PSEUDO_COM_GeoHandle"), L"D0");
    expectAt(worldPoints(elements[2])[0], 5, 5);
    EXPECT_EQ(attribute(elements[2], L"PSEUDO_COM_GeoHandle"), L"E0");
}

TEST(Placement, TransformComesRowByRowOrColumnByColumn)
{
    DwgTestDrawing drawing;
    drawing.Block("B").Entity(line(0, 0, 1, 0));
    drawing.ModelSpace().Entity(insert("B", 7, 8, placementPi / 2));
    BuiltElements elements(drawing.Records());
    ASSERT_EQ(elements.size(), 1u);
    const double* rows = elements[0].GetTransform(true);
    const double* columns = elements[0].GetTransform(false);
    EXPECT_NEAR(rows[3], 7, 1e-12) << "translation in column 3";
    EXPECT_NEAR(rows[7], 8, 1e-12);
    EXPECT_NEAR(rows[1], -1, 1e-12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(columns[c * 4 + r], rows[r * 4 + c]);
}

TEST(Placement, DeepNestingAndRunawayExpansionAreBounded)
{
    // A chain of blocks 120 deep, each with a line and a reference to the next.
    DwgTestDrawing chain;
    for (int i = 0; i < 120; ++i)
        chain.Block("N" + std::to_string(i)).Entity(line(0, 0, 1, 0)).Entity(insert("N" + std::to_string(i + 1), 1, 0));
    chain.ModelSpace().Entity(insert("N0", 0, 0));
    BuiltElements deep(chain.Records());
    ASSERT_TRUE(deep.ok) << deep.reason;
    EXPECT_EQ(deep.size(), DwgWorks::detail::nestingLimit);
    EXPECT_NE(deep.reason.find("nested deeper than 100"), std::string::npos) << deep.reason;

    DwgTestDrawing cells;
    cells.Block("P").Entity(line(0, 0, 1, 0));
    cells.ModelSpace().Entity(grid("P", 4, 4));
    DwgWorks::detail::ExpansionLimits limits;
    limits.elements = 10;
    std::string reason;
    EXPECT_FALSE(expandsWithin(cells, limits, reason));
    EXPECT_EQ(reason, "the drawing expands to more than 10 elements");
}

// References of blocks that can make nothing (empty, hidden, or referring only
// to such blocks) are skipped however many there are; references whose content
// hides by its layer are bounded by the work they take, and references that
// make much by the memory of what they make, not only by the number of elements.
TEST(Placement, ExpansionIsBoundedByWorkAndMemory)
{
    DwgTestDrawing emptyGrid;
    emptyGrid.Block("E");
    emptyGrid.ModelSpace().Entity(grid("E", 32767, 32767));

    DwgTestDrawing hiddenGrid;
    Json hidden = line(0, 0, 1, 0);
    hidden["isVisible"] = false;
    hiddenGrid.Block("H").Entity(hidden);
    hiddenGrid.ModelSpace().Entity(grid("H", 32767, 32767));

    // Four references to the level below on each of 30 levels: 4^30 expansions.
    const auto fanOut = [](bool lineAtTheEnd) {
        DwgTestDrawing fan;
        for (int level = 0; level < 30; ++level) {
            fan.Block("F" + std::to_string(level));
            for (int i = 0; i < 4; ++i) fan.Entity(insert("F" + std::to_string(level + 1), i, 0));
        }
        fan.Block("F30");
        if (lineAtTheEnd) fan.Entity(line(0, 0, 1, 0));
        fan.ModelSpace().Entity(insert("F0", 0, 0));
        return fan;
    };

    DwgTestDrawing frozenGrid;
    frozenGrid.Layer("FROZEN", 1, false, true);
    frozenGrid.Block("Z").Entity(line(0, 0, 1, 0, "FROZEN"));
    frozenGrid.ModelSpace().Entity(grid("Z", 32767, 32767));

    DwgTestDrawing lines;
    lines.Block("L").Entity(line(0, 0, 1, 0));
    lines.ModelSpace().Entity(grid("L", 1000, 1000));

    // The memory counts what elements hold: the same count of elements on a
    // layer with a long name takes more.
    const std::string longName(20000, 'x');
    DwgTestDrawing longLayer;
    longLayer.Block("N").Entity(line(0, 0, 1, 0, longName));
    longLayer.ModelSpace().Entity(grid("N", 10, 10));

    DwgWorks::detail::ExpansionLimits limits;
    limits.steps = 20000;
    limits.bytes = 1 << 20;
    TempDir dir;
    const auto keepSeed = [&](const DwgTestDrawing& drawing, const char* seed) {
        dir.write(seed, drawing.Records());
        keepAsFuzzSeed(dir.file(seed), "dwg_records_fuzz", seed);
    };
    const struct
    {
        const char* label;
        const DwgTestDrawing drawing;
        const char* seed;
    } skipped[] = {
        {"empty block in 32767 x 32767 cells", emptyGrid, "empty-grid.jsonl"},
        {"hidden content in 32767 x 32767 cells", hiddenGrid, "hidden-grid.jsonl"},
        {"empty references fanning out 30 levels", fanOut(false), "fan-out.jsonl"},
    };
    for (const auto& test : skipped) {
        SCOPED_TRACE(test.label);
        std::string reason;
        EXPECT_TRUE(expandsWithin(test.drawing, limits, reason)) << reason;
        keepSeed(test.drawing, test.seed);
    }
    const struct
    {
        const char* label;
        const DwgTestDrawing drawing;
        const char* seed;
        const char* reason;
    } cases[] = {
        {"content on a frozen layer in 32767 x 32767 cells", frozenGrid, "frozen-grid.jsonl",
         "more than 20000 expansion steps"},
        {"references fanning out 30 levels to a line", fanOut(true), "fan-out-line.jsonl",
         "elements of more than 1048576 bytes"},
        {"a line in 1000 x 1000 cells", lines, "line-grid.jsonl", "elements of more than 1048576 bytes"},
        {"a hundred lines on a long layer name", longLayer, nullptr, "elements of more than 1048576 bytes"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        std::string reason;
        EXPECT_FALSE(expandsWithin(test.drawing, limits, reason));
        EXPECT_NE(reason.find(test.reason), std::string::npos) << reason;
        if (test.seed) keepSeed(test.drawing, test.seed);
    }
    DwgTestDrawing shortLayer;
    shortLayer.Block("N").Entity(line(0, 0, 1, 0, "x"));
    shortLayer.ModelSpace().Entity(grid("N", 10, 10));
    std::string reason;
    EXPECT_TRUE(expandsWithin(shortLayer, limits, reason)) << reason;
}

// The reader's own limits grow with the drawing's entity records, between a
// floor that small drawings never need and a ceiling above the largest city
// drawings; steps and memory follow the element limit.
TEST(Placement, TheReadersLimitsFollowTheDrawingsEntities)
{
    using namespace DwgWorks::detail;
    const struct
    {
        int entities;
        std::size_t elements;
    } cases[] = {{0, kMinElementLimit}, {1000, kMinElementLimit}, {5000, 500000}, {19999, 1999900}, {20001, kMaxElements}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.entities);
        // Entity records count wherever they lie: half in model space, half in a block.
        Drawing drawing;
        drawing.modelSpace.resize(test.entities / 2);
        drawing.blocks["B"].entities.resize(test.entities - test.entities / 2);
        const ExpansionLimits limits = ExpansionLimits::For(drawing);
        EXPECT_EQ(limits.elements, test.elements);
        EXPECT_EQ(limits.bytes, std::min(test.elements * kBytesPerElement, kMaxBytes));
        EXPECT_EQ(limits.steps, test.elements * kStepsPerElement);
    }
}

// A drawing of two entity records, a line in a block referenced in 1000 x 1000
// cells, is refused by the reader's own limits long before a million elements.
TEST(Placement, TheReaderRefusesASmallDrawingThatExpandsToTheWorkOfALargeOne)
{
    DwgTestDrawing cells;
    cells.Block("L").Entity(line(0, 0, 1, 0));
    cells.ModelSpace().Entity(grid("L", 1000, 1000));
    ASSERT_LT(cells.Records().size(), 1024u);
    BuiltElements elements(cells.Records());
    EXPECT_FALSE(elements.ok);
    EXPECT_EQ(elements.reason,
              "the drawing expands to more than " + std::to_string(DwgWorks::detail::kMinElementLimit) + " elements");
    EXPECT_EQ(elements.size(), 0u);
}

}  // namespace
