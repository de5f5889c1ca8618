// Showing 10,000 mesh objects of 1,000 triangles each on the null backend:
// from their assembly rows (JSON) through the object's fetch and glTF
// decoding, the show data, the prepared meshes and the per-frame builds to
// the last engine object, against building the same decoded triangles
// straight into engine meshes and scene objects. Objects per second.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/db/model/CZKDBAss.h"
#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"

namespace {

using namespace ZKSmartDB;
namespace dbtest = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLJson;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

constexpr int kObjects = 10000;
constexpr int kTriangles = 1000;
constexpr const wchar_t* kClass = L"6f9619ff-8b86-d011-b42d-00c04fc964ff";

// A strip of quads with normals, one batch class on every vertex.
ZKSmartPyramid::MatMap model()
{
    SZKLGZkgGeoTrangle set;
    for (int q = 0; q <= kTriangles / 2; ++q)
        for (int side = 0; side < 2; ++side) {
            set.positions.emplace_back(q, side, 0.1 * (q % 7));
            set.normals.emplace_back(0, 0, 1);
        }
    for (int t = 0; t < kTriangles; ++t)
        set.indices.insert(set.indices.end(), {t, t + 1, t + 2});
    ZKSmartPyramid::MatMap map;
    map[ZKSmartPyramid::SZKTLMat()].AddGeoTrangle(set);
    return map;
}

// Objects in a grid of 100 columns, a strip wide and 10 apart.
double x(int n)
{
    return double(n % 100) * 600;
}

double y(int n)
{
    return double(n / 100) * 10;
}

struct Runtime
{
    TempDir data{"zkdb-kinds-bench"};
    TempDir root{"zkdb-kinds-root"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
    std::vector<CZKTLJson> rows;
    SZKLGZkgGeoTrangle decoded;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;

    Runtime()
    {
        data.write("Data/readme.txt", "engine data");
        engine = std::make_unique<HeadlessContext>(data.file("Data") + "/",
                                                   std::vector<std::string>{"-video_app", "null"});
        mgr = std::make_unique<CZKDBProjMgr>();
        mgr->SetContext(engine->Get());
        proj = static_cast<CZKDBProj*>(mgr->CreateProj(dbtest::TestGuid(8800), L"bench", L"CIM", {}, root.wide()));
        const std::wstring path = L"/" + proj->GetFolderName() + L"/modgltf/strip.gltf";
        {
            ZKSmartTool::CZKTLGltfSence sence;
            sence.SaveInit(L"scene", proj->GetResMgr()->GetRootDir() + path, root.wide(), L"");
            ZKSmartPyramid::MatMap map = model();
            sence.DealBatchForMatMap(L"strip", kClass, 0, L"", L"", map);
            sence.AddNodeMesh(kClass, L"strip.bin", map, false);
            sence.SaveToFile();
        }
        ZKSmartTool::CZKTLGltfSence reader;
        reader.LoadInit(proj->GetResMgr()->GetAbsPath(path), proj->GetResMgr()->GetRootDir());
        reader.LoadRelData();
        std::vector<ZKSmartPyramid::SZKTLMatMapGether> meshes;
        reader.GetMatMapGether(meshes);
        decoded = meshes.at(0).matMap.begin()->second.trangleMap.begin()->second;
        for (int n = 0; n < kObjects; ++n) {
            guids.push_back(dbtest::TestGuid(100000 + n));
            CZKTLJson row;
            row[L"type"] = std::wstring(L"MESH");
            row[L"id"] = guids.back().GetText();
            row[L"path"] = path;
            row[L"geometricError"] = 1e9;
            // Stored transposed: the translation is the last row.
            const double placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x(n), y(n), 0, 1};
            CZKTLJson matrix = row[L"matrix"];
            for (double value : placed)
                matrix.AryPushBack() = value;
            rows.push_back(row);
        }
    }
    ~Runtime()
    {
        mgr.reset();
        engine.reset();
    }

    CZKDBUpdateMgr* update() const { return static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    ZKSmartUnigine::IZKUNSceneManager* scene() const { return engine->Get()->GetSceneManager(); }

    // Frames until the manager has nothing left to apply.
    void settle() const
    {
        while (update()->GetOpCount() != 0)
            update()->OnUpdate();
    }
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

// Finished preparations, counted as their builds are handed back, so that the
// frames run whenever there is something new to apply.
class Handovers
{
public:
    void Add()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_signal.notify_one();
    }
    // Waits for more than seen handovers; the count now.
    std::size_t WaitBeyond(std::size_t seen)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_signal.wait(lock, [this, seen] { return m_count > seen; });
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::size_t m_count = 0;
};

std::wstring preparedText(const pplx::task<std::wstring>& prepared)
{
    try {
        return prepared.get();
    } catch (const std::exception&) {
        return L"show data failed";
    }
}

// As the update manager's jobs do, each preparation hands its build back when
// it ends, while the frames apply what is ready.
void MeshObjectsFromRows(benchmark::State& state)
{
    Runtime& rt = runtime();
    for (auto _ : state) {
        std::vector<CZKDBAss*> asses;
        for (const CZKTLJson& row : rt.rows) {
            auto ass = std::make_unique<CZKDBAss>(rt.proj);
            ass->LoadInfo(row);
            asses.push_back(ass.release());
        }
        Handovers handovers;
        std::vector<pplx::task<void>> finished;
        for (CZKDBAss* ass : asses) {
            rt.update()->BeginBuild(ass, false);
            finished.push_back(ass->PrepareShowInfo().then([&rt, &handovers, ass](const pplx::task<std::wstring>& done) {
                rt.update()->FinishBuild(ass, preparedText(done));
                handovers.Add();
            }));
        }
        for (std::size_t seen = 0; seen < asses.size();) {
            seen = handovers.WaitBeyond(seen);
            rt.update()->OnUpdate();
        }
        ZKSmartTool::JoinTasks(finished).wait();
        rt.settle();
        if (!rt.update()->IsAssBuilt(asses.back()))
            state.SkipWithError("the last object was not built");
        state.PauseTiming();
        for (CZKDBAss* ass : asses)
            rt.update()->QueueDelete(ass);
        rt.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
// One pass per repetition: run with --benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true for interleaved medians.
BENCHMARK(MeshObjectsFromRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void EngineMeshesDirect(benchmark::State& state)
{
    Runtime& rt = runtime();
    ZKSmartUnigine::SZKUNSurfaceInfo surface;
    surface.material = rt.mgr->GetDrawMgr()->GetMatGuid(ZKSmartPyramid::SZKTLMat());
    rt.mgr->GetDrawMgr()->LoadMat(surface.material, nullptr);
    for (auto _ : state) {
        for (int n = 0; n < kObjects; ++n) {
            ZKSmartUnigine::SZKUNMeshInfo item;
            item.mesh = ZKSmartUnigine::GetIUNDirector()->CreateMesh(L"");
            item.mesh.AddTrangle(rt.decoded, false);
            item.mesh.CreateBounds();
            item.surfaces.push_back(surface);
            ZKSmartUnigine::IZKUNSceneObject* object = rt.scene()->GetSceneObject(rt.guids[std::size_t(n)], true);
            object->AddStaticMesh(item);
            object->SetTransform(dbtest::Translation(x(n), y(n), 0));
        }
        state.PauseTiming();
        for (const auto& guid : rt.guids)
            rt.scene()->RemoveSceneObject(guid, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(EngineMeshesDirect)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
