// Elements built from 10,000 generated helper records; the golden drawing read
// through the helper process beside GDAL's CAD driver (libopencad) reading the
// same file in this process: the first drawing (node, the package and its
// WebAssembly start with it) and the drawings that follow it in a batch.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/dwgworks/DwgWorks.h"

namespace {

using Json = nlohmann::json;

constexpr int kRecords = 10000;
constexpr int kGoldenEntities = 15;  // entity records of the golden drawing

Json xyz(double x, double y, double z) { return {{"x", x}, {"y", y}, {"z", z}}; }

// The fields shared by the entity kinds; the caller adds the geometry. The handle is 0x100 + index
// in hex, so index 0 gives "100" and the door's index -1 gives "FF", which keeps them distinct
// from each other and from the block's own "20". Odd indices go to layer WALL, and so does -1,
// since -1 % 2 is -1 and not zero.
Json entity(int index, const char* type)
{
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", 0x100 + index);
    return {{"rec", "ent"}, {"block", ""}, {"type", type}, {"handle", handle}, {"layer", index % 2 ? "WALL" : "0"},
            {"colorIndex", 256}, {"isVisible", true}};
}

// A plan of lines, polylines with bulges, texts, hatches and references to a
// small block, in equal parts.
std::string generatedRecords()
{
    // The stream is one JSON object per line: header, layers, the block with its line, the plan's
    // entities, then the end record.
    std::string out = Json({{"rec", "header"}, {"version", "AC1015"}, {"insunits", 4}, {"codepage", 30}}).dump() + "\n";
    out += Json({{"rec", "layer"}, {"name", "0"}, {"aci", 7}, {"off", false}, {"frozen", false}}).dump() + "\n";
    out += Json({{"rec", "layer"}, {"name", "WALL"}, {"aci", 1}, {"off", false}, {"frozen", false}}).dump() + "\n";
    out += Json({{"rec", "block"}, {"name", "DOOR"}, {"handle", "20"}, {"base", xyz(0, 0, 0)}, {"xref", false}}).dump() + "\n";
    Json door = entity(-1, "LINE");
    // Replaces the empty block name set by entity(), so the line belongs to DOOR; the INSERT
    // records below refer to it by that name.
    door["block"] = "DOOR";
    door["startPoint"] = xyz(0, 0, 0);
    door["endPoint"] = xyz(0.9, 0, 0);
    out += door.dump() + "\n";
    // One short of kRecords, because the door's line is an entity record too: 1 + 9,999 = 10,000,
    // the count the end record states.
    for (int i = 0; i < kRecords - 1; ++i) {
        // A grid of 100 columns, 10 units apart. The integer division comes before the product
        // with 10.0, so i = 257 lands at x = 570, y = 20.
        const double x = i % 100 * 10.0;
        const double y = i / 100 * 10.0;
        Json record;
        switch (i % 5) {
        case 0:
            record = entity(i, "LINE");
            record["startPoint"] = xyz(x, y, 0);
            record["endPoint"] = xyz(x + 5, y + 3, 0);
            break;
        case 1:
            record = entity(i, "LWPOLYLINE");
            record["flag"] = 512;
            // A closed-looking outline of four corners, 4 by 4 units, with a bulge on the first
            // vertex; the other three leave the field out.
            record["vertices"] = {{{"x", x}, {"y", y}, {"bulge", 0.4}}, {{"x", x + 4}, {"y", y}},
                                  {{"x", x + 4}, {"y", y + 4}}, {{"x", x}, {"y", y + 4}}};
            break;
        case 2:
            record = entity(i, "TEXT");
            record["text"] = "Room " + std::to_string(i);
            record["startPoint"] = {{"x", x}, {"y", y}};
            record["textHeight"] = 0.5;
            record["rotation"] = 0.3;
            break;
        case 3:
            record = entity(i, "HATCH");
            record["solidFill"] = 1;
            record["boundaryPaths"] = {{{"boundaryPathTypeFlag", 2},
                                        {"vertices", {{{"x", x}, {"y", y}}, {{"x", x + 3}, {"y", y}}, {{"x", x + 3}, {"y", y + 2}},
                                                      {{"x", x}, {"y", y + 2}}}}}};
            break;
        default:
            record = entity(i, "INSERT");
            record["name"] = "DOOR";
            record["insertionPoint"] = xyz(x, y, 0);
            record["rotation"] = 1.0;
            record["xScale"] = record["yScale"] = record["zScale"] = 1;
            break;
        }
        out += record.dump() + "\n";
    }
    return out + Json({{"rec", "end"}, {"entities", kRecords}}).dump() + "\n";
}

void BM_BuildElementsFromRecords(benchmark::State& state)
{
    const std::string records = generatedRecords();
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration needs a new one; the copy of the text is
        // therefore part of the measured time, as is the deletion of the elements below.
        std::istringstream stream(records);
        SElementArray elements;
        if (!DwgWorks::BimDataFromRecords(stream, elements)) state.SkipWithError(DwgWorks::GetLastErrorText().c_str());
        benchmark::DoNotOptimize(elements.count);
        CDWGDeleter::Delete(elements);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildElementsFromRecords)->Unit(benchmark::kMillisecond);

std::wstring goldenDrawing()
{
    const std::string path = DWGWORKS_GOLDEN_DRAWING;
    // Widens char by char, which gives the right path as long as it is plain ASCII.
    return std::wstring(path.begin(), path.end());
}

// One timed unit for both helper benchmarks: read the drawing, then delete its elements. The state
// is passed in so that a failed read is reported on the benchmark that made it.
void readGoldenDrawing(benchmark::State& state)
{
    SElementArray elements;
    if (!BimDataFromDwg(goldenDrawing(), elements)) state.SkipWithError(DwgWorks::GetLastErrorText().c_str());
    benchmark::DoNotOptimize(elements.count);
    CDWGDeleter::Delete(elements);
}

// Setting the options ends the idle helpers: every drawing starts one.
void BM_HelperFirstDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Writes back the options already in force, so the reading itself does not change; the
        // pause keeps the shutdown of the old helpers out of the time.
        DwgWorks::SetReadOptions(DwgWorks::GetReadOptions());
        state.ResumeTiming();
        readGoldenDrawing(state);
    }
    state.SetItemsProcessed(state.iterations() * kGoldenEntities);
}
// Wall time is needed because the work is done in another process, whose CPU time does not count
// towards this one.
BENCHMARK(BM_HelperFirstDrawing)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The helper that read the drawing before reads it again.
void BM_HelperFollowingDrawing(benchmark::State& state)
{
    // An untimed read, so that a helper has been started before the loop begins.
    readGoldenDrawing(state);
    for (auto _ : state) readGoldenDrawing(state);
    state.SetItemsProcessed(state.iterations() * kGoldenEntities);
}
BENCHMARK(BM_HelperFollowingDrawing)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The peer: GDAL's CAD driver reads the same drawing in this process.
void BM_GdalCadReadsGoldenDrawing(benchmark::State& state)
{
    GDALAllRegister();
    std::int64_t features = 0;
    for (auto _ : state) {
        // The null-terminated list restricts GDAL to this one driver, so no other driver can
        // answer for the file.
        const char* drivers[] = {"CAD", nullptr};
        GDALDatasetH dataset = GDALOpenEx(DWGWORKS_GOLDEN_DRAWING, GDAL_OF_VECTOR, drivers, nullptr, nullptr);
        if (!dataset) {
            state.SkipWithError("GDAL's CAD driver cannot open the drawing");
            break;
        }
        for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) {
            OGRLayerH layer = GDALDatasetGetLayer(dataset, i);
            OGR_L_ResetReading(layer);
            // The caller owns each feature returned and must destroy it; a null feature ends the
            // layer.
            while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
                ++features;
                OGR_F_Destroy(feature);
            }
        }
        GDALClose(dataset);
    }
    state.counters["features"] = benchmark::Counter(static_cast<double>(features) / state.iterations());
    // Counts the drawing's entity records and not the features GDAL returned, so the rate has the
    // same basis as the helper benchmarks; the features counter shows what the driver delivered
    // per drawing.
    state.SetItemsProcessed(state.iterations() * kGoldenEntities);
}
BENCHMARK(BM_GdalCadReadsGoldenDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
