// The update manager's requests and their states, the frame budget, the
// selection of the assemblies to build from the camera, the providers'
// camera pass and the waits.
#include "core/db/project/tests/RuntimeFixture.h"

#include <functional>
#include <future>
#include <mutex>
#include <utility>

using namespace RuntimeTest;
using Op = CZKDBUpdateMgr::EOp;

namespace {

using UpdateMgr = RuntimeFixture;

// An assembly of the project that the test owns, with a bordered object.
std::unique_ptr<CZKDBAss> Standalone(ProjInternal* proj, double x, double y)
{
    auto ass = std::make_unique<CZKDBAss>(proj);
    auto mod = std::make_unique<fake::TestMod>();
    mod->SetBorderInfo(BorderAt(x, y));
    mod->show = ShowOf(Triangles(1, x));
    ass->SetMod(std::move(mod));
    return ass;
}

fake::TestMod* TestModOf(CZKDBAss* ass)
{
    return static_cast<fake::TestMod*>(ass->GetMod());
}

// Runs `whileBuilt` once from inside the next build of the object.
class BuildHookMod : public fake::TestMod
{
public:
    std::wstring GetType() const override
    {
        if (armed.exchange(false))
            whileBuilt();
        return TestMod::GetType();
    }
    std::function<void()> whileBuilt;
    mutable std::atomic<bool> armed{false};
};

ZKSmartPyramid::SZKTLCamera AlongY()
{
    ZKSmartPyramid::SZKTLCamera camera;
    camera.direction = ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0);
    camera.up = ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1);
    camera.nearPlane = 0.5;
    camera.farPlane = 1000;
    camera.fov = 1.2;
    return camera;
}

}  // namespace

TEST_F(UpdateMgr, RequestsMoveThroughTheirStates)
{
    auto indexed = Standalone(proj, 0, 10);
    auto unbordered = std::make_unique<CZKDBAss>(proj);
    unbordered->SetMod(std::make_unique<fake::TestMod>());
    auto cluster = std::make_unique<CZKDBAss>(proj);
    cluster->SetMod(std::make_unique<fake::TestCluster>());

    Update()->QueueRebuild(indexed.get());
    Update()->QueueRebuild(indexed.get());
    Update()->QueueRebuild(unbordered.get());
    Update()->QueueRebuild(cluster.get());
    EXPECT_EQ(Update()->GetOp(indexed.get()), Op::OP_REBUILD);
    EXPECT_EQ(Update()->GetOp(unbordered.get()), Op::OP_NONE) << "without a border box nothing is queued";
    EXPECT_EQ(Update()->GetOp(cluster.get()), Op::OP_REBUILD);
    Update()->OnUpdate();
    EXPECT_EQ(Update()->GetOp(indexed.get()), Op::OP_REBUILD) << "waiting work is not applied";
    EXPECT_FALSE(Update()->BeginBuild(indexed.get(), true)) << "a job may only start a selected assembly";
    EXPECT_EQ(Update()->GetOp(indexed.get()), Op::OP_REBUILD);

    // A removal asked for during the build is replayed after it; the build is never shown.
    ASSERT_TRUE(Update()->BeginBuild(indexed.get(), false));
    Update()->QueueRemove(indexed.get());
    Update()->FinishBuild(indexed.get(), L"");
    EXPECT_EQ(Update()->GetOp(indexed.get()), Op::OP_REMOVE);
    Update()->OnUpdate();
    EXPECT_EQ(Update()->GetOp(indexed.get()), Op::OP_NONE);
    EXPECT_FALSE(Update()->IsAssBuilt(indexed.get()));

    // A failed build leaves the assembly idle. (Not the cluster: every frame's
    // camera selects it, so a job may be building it by now.)
    ASSERT_TRUE(Update()->BeginBuild(unbordered.get(), false));
    Update()->FinishBuild(unbordered.get(), L"load gltf error");
    EXPECT_EQ(Update()->GetOp(unbordered.get()), Op::OP_NONE);

    // A delete during the build wins over a later rebuild, and a rebuild after a delete is ignored.
    ASSERT_TRUE(Update()->BeginBuild(indexed.get(), false));
    CZKDBAss* doomed = indexed.release();
    Update()->QueueDelete(doomed);
    Update()->QueueRebuild(doomed);
    Update()->FinishBuild(doomed, L"");
    EXPECT_EQ(Update()->GetOp(doomed), Op::OP_DELETE);
    Update()->QueueRebuild(doomed);
    EXPECT_EQ(Update()->GetOp(doomed), Op::OP_DELETE);
    // The cluster, built by a job or not, goes the same way.
    Update()->QueueDelete(cluster.release());
    Update()->WaitAllDeleted();
    EXPECT_EQ(Update()->GetOpCount(), 0u);
}

TEST_F(UpdateMgr, EachFrameAppliesWorkUntilItsBudgetIsSpent)
{
    // 20000 triangles cost 60000 indices each: five fit a frame of 300000.
    std::vector<std::unique_ptr<CZKDBAss>> asses;
    auto big = Standalone(proj, 0, 5);
    TestModOf(big.get())->show = ShowOf(Triangles(140000));
    for (int i = 0; i < 7; ++i) {
        asses.push_back(Standalone(proj, i, 5));
        TestModOf(asses.back().get())->show = ShowOf(Triangles(20000));
    }
    auto prepare = [this](CZKDBAss* ass) {
        ASSERT_TRUE(Update()->BeginBuild(ass, false));
        Update()->FinishBuild(ass, ass->PrepareShowInfo().get());
    };
    prepare(big.get());
    for (auto& ass : asses)
        prepare(ass.get());
    auto shown = [&] {
        int count = 0;
        for (auto& ass : asses)
            count += Update()->IsAssBuilt(ass.get()) ? 1 : 0;
        return count;
    };
    Update()->OnUpdate();
    EXPECT_TRUE(Update()->IsAssBuilt(big.get())) << "an entry starting below the budget is applied whole";
    EXPECT_EQ(shown(), 0);
    Update()->OnUpdate();
    EXPECT_EQ(shown(), 5);
    Update()->OnUpdate();
    EXPECT_EQ(shown(), 7);
    for (auto& ass : asses)
        Update()->QueueDelete(ass.release());
    Update()->QueueDelete(big.release());
    Update()->WaitAllDeleted();
    EXPECT_EQ(Update()->GetOpCount(), 0u);
}

TEST_F(UpdateMgr, SelectionBuildsWhatTheCameraSeesNearestFirstAfterTheUnconditional)
{
    Update()->SetBuildThreads(1);
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto record = [&](const char* name) {
        return [&, name](fake::TestMod&) {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(name);
        };
    };
    auto far = Standalone(proj, 0, 20);
    auto near = Standalone(proj, 0, 10);
    auto behind = Standalone(proj, 0, -50);
    auto cluster = std::make_unique<CZKDBAss>(proj);
    auto clusterMod = std::make_unique<fake::TestCluster>();
    clusterMod->show = ShowOf(Triangles(1));
    cluster->SetMod(std::move(clusterMod));
    TestModOf(far.get())->onShow = record("far");
    TestModOf(near.get())->onShow = record("near");
    TestModOf(behind.get())->onShow = record("behind");
    TestModOf(cluster.get())->onShow = record("cluster");
    for (CZKDBAss* ass : {far.get(), near.get(), behind.get(), cluster.get()})
        Update()->QueueRebuild(ass);

    const ZKSmartPyramid::SZKTLCamera camera = AlongY();
    Update()->SelectForView(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera));
    ASSERT_TRUE(Eventually([&] { return Update()->GetOp(far.get()) == Op::OP_SHOW; }));
    EXPECT_EQ(order, (std::vector<std::string>{"cluster", "near", "far"}));
    EXPECT_EQ(Update()->GetOp(behind.get()), Op::OP_REBUILD) << "out of view it keeps waiting";
    for (auto* owned : {&far, &near, &behind, &cluster})
        Update()->QueueDelete(owned->release());
    Update()->WaitAllDeleted();
}

TEST_F(UpdateMgr, ProvidersFollowTheCameraUntilWithdrawn)
{
    auto* provider = new fake::TestMod(L"3D_TILES");
    CZKDBAss* ass = Add(provider);
    Update()->QueueRebuild(ass);
    Update()->QueueRebuild(ass);
    EXPECT_EQ(provider->added, 1);
    EXPECT_EQ(Update()->GetOp(ass), Op::OP_NONE) << "providers are not built through the queue";
    ASSERT_TRUE(Eventually([&] {
        Engine().Frame();
        return provider->cameras > 0;
    }));
    EXPECT_GT(provider->lastViewWidth, 0.0);

    // The passes report a provider that is still loading until one finds it done.
    provider->loading = true;
    const std::uint64_t before = Update()->GetProviderPasses().done;
    ASSERT_TRUE(Eventually([&] {
        Engine().Frame();
        return Update()->GetProviderPasses().done >= before + 2;
    }));
    EXPECT_TRUE(Update()->GetProviderPasses().loading);
    provider->loading = false;
    ASSERT_TRUE(Eventually([&] {
        Engine().Frame();
        return !Update()->GetProviderPasses().loading;
    }));

    Update()->RemoveProviderAss(ass);
    const int seen = provider->cameras;
    for (int i = 0; i < 20; ++i)
        Engine().Frame();
    EXPECT_EQ(provider->cameras, seen);
}

TEST_F(UpdateMgr, ShowProjAndWaitBuildsEverythingAndGivesUpOnAStuckBuild)
{
    // A loaded machine may take long for a build that does progress.
    Update()->SetWaitTimings(std::chrono::milliseconds(5), std::chrono::seconds(60));
    auto* behind = new fake::TestMod;
    behind->SetBorderInfo(BorderAt(0, -500));
    behind->show = ShowOf(Triangles(1));
    CZKDBAss* behindAss = Add(behind);
    Update()->ShowProjAndWait(proj);
    EXPECT_TRUE(Update()->IsAssBuilt(behindAss)) << "built whatever the view";

    Update()->SetWaitTimings(std::chrono::milliseconds(5), std::chrono::milliseconds(400));
    std::promise<void> release;
    auto* stuck = new fake::TestMod;
    stuck->SetBorderInfo(BorderAt(3, 3));
    stuck->gate = release.get_future().share();
    CZKDBAss* stuckAss = Add(stuck);
    const auto start = std::chrono::steady_clock::now();
    Update()->ShowProjAndWait(proj);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(Update()->IsAssBuilt(stuckAss));
    release.set_value();
    ASSERT_TRUE(Eventually([&] {
        Update()->OnUpdate();
        return Update()->IsAssBuilt(stuckAss);
    }));

    Update()->HideProj(proj);
    EXPECT_TRUE(Update()->IsAssBuilt(behindAss)) << "hidden at once, the shown mark stays";
}

// The wait applies each build as it is handed back: with a step far longer
// than the test may run, it returns only if no frame waits for the step.
TEST_F(UpdateMgr, ShowProjAndWaitFollowsTheBuildsNotTheStep)
{
    Update()->SetWaitTimings(std::chrono::minutes(10), std::chrono::minutes(20));
    std::vector<CZKDBAss*> asses;
    for (int i = 0; i < 24; ++i) {
        auto* mod = new fake::TestMod;
        mod->SetBorderInfo(BorderAt(10.0 * i, i % 2 ? 500 : -500));
        mod->show = ShowOf(Triangles(1, 10.0 * i));
        asses.push_back(Add(mod));
    }
    Update()->ShowProjAndWait(proj);
    for (CZKDBAss* ass : asses)
        EXPECT_TRUE(Update()->IsAssBuilt(ass));
    EXPECT_EQ(Update()->GetOpCount(), 0u);
}

TEST_F(UpdateMgr, AJobWhoseShowDataThrowsEndsItsBuild)
{
    auto* throwing = new fake::TestCluster;
    throwing->throwInTask = true;
    CZKDBAss* ass = Add(throwing);
    Update()->QueueRebuild(ass);
    const ZKSmartPyramid::SZKTLCamera camera = AlongY();
    Update()->SelectForView(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera));
    ASSERT_TRUE(Eventually([&] { return throwing->showCalls > 0 && Update()->GetOp(ass) == Op::OP_NONE; }));
    EXPECT_FALSE(Update()->IsAssBuilt(ass));
}

// A frame builds outside the manager's lock: a job handing back its build, or
// a request for the very object being built, does not wait for the frame, and
// the request is not lost when the frame ends.
TEST_F(UpdateMgr, AFrameBuildingAnObjectKeepsRequestsMadeMeanwhile)
{
    auto built = std::make_unique<CZKDBAss>(proj);
    auto hooked = std::make_unique<BuildHookMod>();
    hooked->SetBorderInfo(BorderAt(0, 5));
    hooked->show = ShowOf(Triangles(1));
    BuildHookMod* hook = hooked.get();
    built->SetMod(std::move(hooked));
    auto other = Standalone(proj, 1, 5);
    ASSERT_TRUE(Update()->BeginBuild(built.get(), false));
    Update()->FinishBuild(built.get(), built->PrepareShowInfo().get());
    ASSERT_TRUE(Update()->BeginBuild(other.get(), false));
    const std::wstring otherShown = other->PrepareShowInfo().get();

    std::future<void> requests;
    bool madeDuringTheBuild = false;
    hook->whileBuilt = [&] {
        requests = std::async(std::launch::async, [&] {
            Update()->FinishBuild(other.get(), otherShown);
            Update()->QueueRemove(built.get());
        });
        madeDuringTheBuild = requests.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    hook->armed = true;
    Update()->OnUpdate();
    requests.wait();
    EXPECT_TRUE(madeDuringTheBuild) << "the requests waited for the frame";
    EXPECT_TRUE(Update()->IsAssBuilt(built.get()));
    EXPECT_EQ(Update()->GetOp(built.get()), Op::OP_REMOVE);
    EXPECT_EQ(Update()->GetOp(other.get()), Op::OP_SHOW);
    Update()->OnUpdate();
    EXPECT_FALSE(Update()->IsAssBuilt(built.get()));
    EXPECT_TRUE(Update()->IsAssBuilt(other.get()));
    EXPECT_EQ(Update()->GetOpCount(), 0u);
    Update()->QueueDelete(built.release());
    Update()->QueueDelete(other.release());
    Update()->WaitAllDeleted();
    EXPECT_EQ(Update()->GetOpCount(), 0u);
}
