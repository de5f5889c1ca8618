// Compressing and decompressing one primitive of a typical building component
// size, in the default and the fast LZMA mode.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/tool/formats/codec/PrimitiveCodec.h"

namespace {

// The six arrays from positions to outlineCoords run in parallel, one entry per vertex. The
// triangles hold indices into them, and cornerBytes has three entries per triangle, so a change to
// one size must be carried through to the others.
struct Primitive {
    std::vector<ygltf::SceneVec3> positions;
    std::vector<ygltf::SceneVec2> texcoords;
    std::vector<ygltf::SceneVec3> normals;
    std::vector<float> batchIds;
    std::vector<float> materialIds;
    std::vector<std::uint8_t> outlineCoords;
    std::vector<ygltf::SceneTriangle> triangles;
    std::vector<std::uint8_t> cornerBytes;
};

// A grid of `side` x `side` vertices, two triangles per cell.
Primitive grid(std::uint32_t side) {
    Primitive p;
    // Vertices go in row by row, so vertex (x, y) has index y * side + x, which the triangle loop
    // relies on. A side of 100 gives 10,000 vertices.
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            p.positions.push_back({float(x) * 0.5f, float(y) * 0.5f, float((x * y) % 17) * 0.01f});
            p.texcoords.push_back({float(x) / float(side), float(y) / float(side)});
            p.normals.push_back({0, 0, 1});
            // Integer division gives eight rows one batch id: with a side of 100 the ids run from
            // 0 to 12.
            p.batchIds.push_back(float(y / 8));
            p.materialIds.push_back(float(x % 3));
            p.outlineCoords.push_back(std::uint8_t(x % 2));
        }
    }
    // Written as y + 1 < side because side is unsigned: side - 1 would wrap round for a side of 0.
    for (std::uint32_t y = 0; y + 1 < side; ++y) {
        for (std::uint32_t x = 0; x + 1 < side; ++x) {
            // For side 100, x = 2 and y = 1, i is 102 and the cell gives (102, 103, 202) and (103,
            // 203, 202), both counter-clockwise seen from +z, as the normals point.
            const std::uint32_t i = y * side + x;
            p.triangles.push_back({i, i + 1, i + side});
            p.triangles.push_back({i + 1, i + side + 1, i + side});
        }
    }
    p.cornerBytes.assign(p.triangles.size() * 3, 1);
    return p;
}

std::vector<std::uint8_t> encode(const Primitive& p, bool fast) {
    ZKSmartLzma::CZKFTEncodeOpt options;
    options.SetFastMod(fast);
    std::vector<std::uint8_t> stored;
    ZKSmartTool::EncodeCompressedPrimitive(p.positions, p.texcoords, p.normals, p.batchIds, p.materialIds,
                                           p.outlineCoords, p.triangles, p.cornerBytes, stored, &options);
    return stored;
}

void BM_EncodeCompressedPrimitive(benchmark::State& state) {
    const Primitive primitive = grid(std::uint32_t(state.range(0)));
    const bool fast = state.range(1) != 0;
    // The options and the output vector are made anew inside encode, so their cost is part of each
    // timed pass.
    for (auto _ : state) benchmark::DoNotOptimize(encode(primitive, fast));
}
BENCHMARK(BM_EncodeCompressedPrimitive)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

void BM_DecodeCompressedPrimitive(benchmark::State& state) {
    // Encoded once before the loop, in the default mode, so the loop times decoding alone.
    const std::vector<std::uint8_t> stored = encode(grid(std::uint32_t(state.range(0))), false);
    for (auto _ : state) {
        // A fresh target each pass makes the decoder start from empty vectors; allocating and
        // freeing them is timed too.
        Primitive p;
        ZKSmartTool::DecodeCompressedPrimitive(stored.data(), std::int32_t(stored.size()), p.positions, p.texcoords,
                                               p.normals, p.batchIds, p.materialIds, p.outlineCoords, p.triangles,
                                               p.cornerBytes);
        benchmark::DoNotOptimize(p.triangles.data());
    }
}
BENCHMARK(BM_DecodeCompressedPrimitive)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
