// Tiled import of a generated city block (buildings with floors, walls and
// slabs in two materials) of 100k, 300k and 1M triangles on 8 threads,
// beside reading the same file with the container reader alone (every
// geometry loaded, nothing converted): the floor of the import's work.
// Counters give triangles per second; the growth from 100k to 1M is the
// ratio of the times. The plain import (a glTF file per component) runs on a
// small block of 60 components, 2,880 triangles, beside the container read of
// the same file. Files are written once and removed at exit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/ProjImporterHooks.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/TestValues.h"
#include "testing/db/ZkgCityBlock.h"

namespace {

namespace fs = std::filesystem;
using ZKSmartDB::testing::SZkgCityBlock;

class BenchDir
{
public:
    BenchDir() : path_(fs::temp_directory_path() / ("zkg-import-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~BenchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const BenchDir& benchDir()
{
    static const BenchDir dir;
    return dir;
}

// The plain import's block: 3 x 2 buildings of two floors, boxes cut in 2 x 2.
constexpr std::int64_t kPlainBlock = 2880;

SZkgCityBlock blockOf(std::int64_t triangles)
{
    if (triangles == kPlainBlock) {
        SZkgCityBlock block;
        block.columns = 3;
        block.rows = 2;
        block.floors = 2;
        block.cuts = 2;
        return block;
    }
    SZkgCityBlock block;
    block.columns = 10;
    block.rows = 10;
    block.floors = 4;
    block.cuts = SZkgCityBlock::CutsFor(triangles, block.columns, block.rows, block.floors);
    return block;
}

// Loads every geometry of the file through the walk and does nothing else.
class ReadOnly : public IZKTLZkgWalk
{
public:
    bool IsSplitSubGeo() override { return false; }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo&, const ZKSmartZkg::SZKLGZkgAttr&,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader*) override
    {
        for (const auto& set : geo.trangles)
            triangles += set.indices.size() / 3;
    }
    std::size_t triangles = 0;
};

// The block file of about `triangles` triangles, written on first use and
// read once untimed, so that both benchmarks start from a warm page cache.
const std::wstring& blockFile(std::int64_t triangles)
{
    static std::map<std::int64_t, std::wstring> files;
    auto& file = files[triangles];
    if (file.empty()) {
        const fs::path path = benchDir().path() / ("block-" + std::to_string(triangles) + ".zkg");
        if (!blockOf(triangles).Write(path.string()))
            return file;
        file = path.wstring();
        ReadOnly warm;
        CZKTLGeoTool::IterZkg(file, &warm);
    }
    return file;
}

void BM_ReadContainer(benchmark::State& state)
{
    const std::wstring& file = blockFile(state.range(0));
    if (file.empty()) {
        state.SkipWithError("the block file could not be written");
        return;
    }
    std::size_t triangles = 0;
    for (auto _ : state) {
        ReadOnly walk;
        CZKTLGeoTool::IterZkg(file, &walk);
        triangles = walk.triangles;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

// Each iteration imports the block into a new project of its own, made and
// removed untimed.
template <typename Import>
void runImport(benchmark::State& state, const char* failure, Import import)
{
    const std::wstring& file = blockFile(state.range(0));
    if (file.empty()) {
        state.SkipWithError("the block file could not be written");
        return;
    }
    ZKSmartDB::InstallProjImporters();
    ZKSmartDB::SZKDBImptZkgOpt options;
    options.threadCount = 8;
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = benchDir().path() / ("root-" + std::to_string(run++));
        auto mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
        mgr->SetUpdateOnOpen(false);
        auto* proj = static_cast<ZKSmartDB::CZKDBProj*>(
            mgr->CreateProj(ZKSmartDB::testing::TestGuid(run), L"bench", L"CIM",
                            ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), root.wstring() + L"/"));
        state.ResumeTiming();
        if (!proj || !import(*proj, file, options)) {
            state.SkipWithError(failure);
            return;
        }
        state.PauseTiming();
        mgr.reset();
        fs::remove_all(root);
        state.ResumeTiming();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(blockOf(state.range(0)).TriangleCount()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportTiles(benchmark::State& state)
{
    runImport(state, "the tiled import failed",
              [](ZKSmartDB::CZKDBProj& proj, const std::wstring& file, const ZKSmartDB::SZKDBImptZkgOpt& options) {
                  return proj.ImportZkgAsTiles(file, options);
              });
}

void BM_ImportPlain(benchmark::State& state)
{
    runImport(state, "the plain import failed",
              [](ZKSmartDB::CZKDBProj& proj, const std::wstring& file, const ZKSmartDB::SZKDBImptZkgOpt& options) {
                  return proj.ImportZkg(file, options);
              });
}

BENCHMARK(BM_ReadContainer)->Arg(kPlainBlock)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTiles)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportPlain)->Arg(kPlainBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
