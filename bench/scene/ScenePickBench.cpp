// A click on the 2CylinderEngine model of Debian's assimp-testmodels (121,000
// triangles in 115 scene objects) in a 1024 x 768 view on llvmpipe: the scene
// manager's PickByScreen against the engine manager's PickPoint, its peer, on
// the same pixel of the same view. The model lies in no spatial index, so the
// pick ends at the engine objects, as PickPoint does; with one pickable board
// the pick renders the boards' id view on the way (BM_PickByScreenWithABoard).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/trans/ZKSmartTrans.h"
#include "testing/TempDir.h"
#include "BenchEngine.h"

namespace {

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr int kWidth = 1024, kHeight = 768;
constexpr const char* kModel = "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// The model in metres (the component holds millimetres), one scene object per
// geometry, framed by the player from the front and above.
struct ModelScene {
    TempDir data{"zk-scene-pick-bench"};
    std::unique_ptr<IZKUNContext> context;
    IZKUNSceneManager* scene = nullptr;
    IZKUNEngineMgr* engine = nullptr;
    std::string error;
    int triangles = 0;
    int objects = 0;

    ModelScene() {
        context = StartBenchEngine(data.path().string(), kWidth, kHeight);
        if (!context) {
            error = "the engine did not start";
            return;
        }
        scene = context->GetSceneManager();
        engine = context->GetEngineMgr();
        ZKSmartZkg::SZKLGZkgComp comp;
        std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> images;
        if (!ZKSmartTrans::Cvt3DFileToComp(CZKTLStrTool::CvtUtf8ToWStr(kModel), comp, images, 0x7fffffff)) {
            error = std::string("cannot read ") + kModel + " (scripts/setup installs assimp-testmodels)";
            return;
        }
        const ZKSmartFormat::SZKFTGuid material = NewBenchGuid();
        scene->GetOrCreateMaterial(material, L"mesh_base");
        CZKIMBoundingBox box;
        for (const ZKSmartZkg::SZKLGZkgCompGeo& geo : comp.geos)
            for (const ZKSmartZkg::SZKLGZkgSubGeo& sub : geo.geo.subGeos) AddObject(sub.geo, material, box);
        const CZKIMPosition centre = box.MiddlePt();
        const double size = box.LowPt().DistToPt(box.HighPt());
        engine->SetCameraPosition(CZKIMPosition(centre.GetX(), centre.GetY() - size, centre.GetZ() + size / 2));
        engine->SetCameraDirection(CZKIMVector(0, 2, -1).normalise(), CZKIMVector(0, 0, 1));
        BenchFrame();
    }

    void AddObject(const ZKSmartZkg::SZKLGZkgGeo& geo, const ZKSmartFormat::SZKFTGuid& material,
                   CZKIMBoundingBox& box) {
        CZKUNMesh mesh(Unigine::Mesh::create());
        for (ZKSmartZkg::SZKLGZkgGeoTrangle set : geo.trangles) {
            for (CZKIMPosition& p : set.positions) {
                p = CZKIMPosition(p.GetX() / 1000, p.GetY() / 1000, p.GetZ() / 1000);
                box.AddPosition(p);
            }
            triangles += int(set.indices.size() / 3);
            mesh.AddTrangle(set, true);
        }
        if (mesh.GetTrangleNum() == 0) return;
        SZKUNMeshInfo info{mesh, std::vector<SZKUNSurfaceInfo>(std::size_t(mesh.GetTrangleNum()))};
        for (SZKUNSurfaceInfo& surface : info.surfaces) surface.material = material;
        const ZKSmartFormat::SZKFTGuid guid = NewBenchGuid();
        IZKUNSceneObject* object = scene->GetSceneObject(guid, true);
        object->AddStaticMesh(info);
        object->SetGuidSet({guid});
        ++objects;
    }
};

ModelScene& Scene() {
    static ModelScene* made = new ModelScene;
    return *made;
}

void BM_PickByScreen(benchmark::State& state) {
    ModelScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::size_t found = 0;
    for (auto _ : state) found += s.scene->PickByScreen(kWidth / 2, kHeight / 2).GetText().size();
    if (found == 0) state.SkipWithError("the pick found nothing");
    state.counters["triangles"] = s.triangles;
    state.counters["objects"] = s.objects;
}
BENCHMARK(BM_PickByScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickPoint(benchmark::State& state) {
    ModelScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    int hits = 0;
    for (auto _ : state) {
        CZKIMPosition point;
        hits += s.engine->PickPoint(kWidth / 2, kHeight / 2, point) ? 1 : 0;
    }
    if (hits == 0) state.SkipWithError("the pick found nothing");
}
BENCHMARK(BM_PickPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Last: the board stays for the rest of the run.
void BM_PickByScreenWithABoard(benchmark::State& state) {
    ModelScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(-100, -100, 0), CZKIMPosition(-99, -100, 0), CZKIMPosition(-99, -99, 0)};
    border.height = 1;
    s.scene->AddBoards({NewBenchGuid()}, {border});
    std::size_t found = 0;
    for (auto _ : state) found += s.scene->PickByScreen(kWidth / 2, kHeight / 2).GetText().size();
    if (found == 0) state.SkipWithError("the pick found nothing");
}
BENCHMARK(BM_PickByScreenWithABoard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
