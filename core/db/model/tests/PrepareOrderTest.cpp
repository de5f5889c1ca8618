/*
 * Checks when preparations of show data run and how they end. PrepareShowInfo returns a task with
 * an error text, empty on success, and preparations of one assembly run one after another. The
 * tests hold a preparation open with a gate or a silent server, then ask for more or delete the
 * assembly, and look at what waits for what. Another runs preparations from several threads while
 * a line is being changed, and the last checks that cancellation and exceptions become texts.
 */
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/db/model/CZKDBModLine.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/detail/ShowTasks.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/db/TestMod.h"

namespace KindTest {
namespace {

class PrepareOrder : public KindFixture
{
};

// Its show data waits for a download of the project manager's requests.
class DownloadingMod : public fake::TestMod
{
public:
    // Hands back the download's own task and leaves the record unfilled, so the preparation lasts
    // as long as the request. The members below must be set before the preparation starts, since
    // net is null until then.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo>) override
    {
        return net->ProcessFileByUrl(file, base, L"/never");
    }
    CZKDBNetAccess* net = nullptr;
    std::wstring base;
    std::wstring file;
};

}  // namespace

TEST_F(PrepareOrder, APreparationAskedForWhileOneRunsStartsWhenItEnded)
{
    auto* mod = new fake::TestMod;
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    mod->show.FindOrAddItem(key).AddGeoTrangle(Triangles(3));
    std::promise<void> open;
    // Set before the first preparation, which has to find the gate closed.
    mod->gate = open.get_future().share();
    CZKDBAss* ass = Add(mod);
    const pplx::task<std::wstring> first = ass->PrepareShowInfo();
    const pplx::task<std::wstring> second = ass->PrepareShowInfo();
    const pplx::task<std::wstring> third = ass->PrepareShowInfo();
    // The second and third wait for the first, which waits for the gate.
    EXPECT_FALSE(second.is_done());
    // Only the first preparation has reached the object; the other two have not called it yet.
    EXPECT_EQ(mod->showCalls, 1);
    open.set_value();
    // The last one is awaited first: as each starts when the one before has ended, its result
    // means that all three are through.
    EXPECT_EQ(third.get(), L"");
    EXPECT_EQ(first.get(), L"");
    EXPECT_EQ(second.get(), L"");
    // Requests made while one runs are not merged, each makes its own call.
    EXPECT_EQ(mod->showCalls, 3);
    std::uint32_t cost = 0;
    EXPECT_TRUE(ass->BuildDraw(cost));
    // Three triangles with three indices each give 9. The second BuildDraw finds nothing left to
    // build and leaves the cost as it is.
    EXPECT_EQ(cost, 9u) << "the indices of the three triangles, built once";
    EXPECT_FALSE(ass->BuildDraw(cost)) << "the preparations left one prepared draw";
    EXPECT_EQ(cost, 9u);
}

TEST_F(PrepareOrder, AnObjectGoingWhileItsPreparationRunsWaitsForIt)
{
    auto* mod = new fake::TestMod;
    mod->show.engineNode = 5;
    std::promise<void> open;
    mod->gate = open.get_future().share();
    // Not registered: the test destroys it, on another thread.
    auto* ass = new CZKDBAss(proj);
    // The assembly owns the object from here on, so deleting the assembly deletes both.
    ass->SetMod(std::unique_ptr<CZKDBMod>(mod));
    const pplx::task<std::wstring> running = ass->PrepareShowInfo();
    std::promise<void> destroyed;
    std::future<void> destroyedFuture = destroyed.get_future();
    std::thread destroyer([&] {
        delete ass;
        destroyed.set_value();
    });
    // Long enough for a destructor that does not wait to end.
    const bool endedFirst = destroyedFuture.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
    // The gate has to open before the join: the destructor waits for the preparation, and join
    // would otherwise never return.
    open.set_value();
    destroyer.join();
    EXPECT_FALSE(endedFirst) << "the destructor ended while the preparation's continuation was still to run";
    EXPECT_EQ(running.get(), L"");
}

// The download would wait for the HTTP client's time-out of half an hour.
TEST_F(PrepareOrder, AnObjectGoingWhileItsDownloadHangsEndsTheRequestsInsteadOfWaiting)
{
    // Both are declared before the server because its handler uses them, so they outlive it. The
    // handler stores each request without replying, which keeps the download pending, and the lock
    // is needed as it runs on other threads than the test.
    std::mutex heldMutex;
    std::vector<web::http::http_request> held;
    LoopbackHttpServer silent([&](web::http::http_request request) {
        std::lock_guard<std::mutex> lock(heldMutex);
        held.push_back(request);
    });
    ASSERT_TRUE(silent.isOpen());
    auto* mod = new DownloadingMod;
    mod->net = mgr->GetNetAccess();
    mod->base = silent.baseUri();
    mod->file = ResPath("never.bin");
    auto* ass = new CZKDBAss(proj);
    ass->SetMod(std::unique_ptr<CZKDBMod>(mod));
    const pplx::task<std::wstring> running = ass->PrepareShowInfo();
    const auto asked = [&] {
        std::lock_guard<std::mutex> lock(heldMutex);
        return !held.empty();
    };
    // Waits up to 3000 times 10 ms, about 30 seconds. Deleting the assembly before the request
    // arrived would not test a hanging download.
    for (int i = 0; i < 3000 && !asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(asked()) << "the download reached the server";
    const auto started = std::chrono::steady_clock::now();
    delete ass;
    // Far below the client's time-out, so a destructor that sat out the download would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_NE(running.get(), L"") << "the download failed";
    std::lock_guard<std::mutex> lock(heldMutex);
    // The stored requests are answered before the server goes at the end of the scope.
    for (web::http::http_request& request : held)
        request.reply(web::http::status_codes::ServiceUnavailable);
}

// Run under ThreadSanitizer: preparations asked for from several threads
// while the line changes on another never touch the same state unguarded.
TEST_F(PrepareOrder, OverlappingPreparationsFromManyThreadsShareNothing)
{
    const std::wstring path = ResPath("modgltf/race.gltf");
    WriteGltf(path, [](ZKSmartTool::CZKTLGltfSence& sence) {
        MatMap wall = MapOf(SZKTLMat(), Triangles(3));
        sence.DealBatchForMatMap(L"wall", L"6f9619ff-8b86-d011-b42d-00c04fc964ff", 0, L"", L"", wall);
        sence.AddNodeMesh(L"6f9619ff-8b86-d011-b42d-00c04fc964ff", L"wall.bin", wall, false);
    });
    auto* mesh = new CZKDBModMesh;
    mesh->SetPath(path);
    mesh->EnableTileMod(true);
    CZKDBAss* meshAss = Add(mesh);
    auto* line = new CZKDBModLine;
    CZKDBAss* lineAss = Add(line);

    std::vector<pplx::task<std::wstring>> prepared;
    std::mutex preparedMutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                pplx::task<std::wstring> meshTask = meshAss->PrepareShowInfo();
                pplx::task<std::wstring> lineTask = lineAss->PrepareShowInfo();
                // Taken only after both calls, so the lock guards the vector and does not keep the
                // preparations from overlapping.
                std::lock_guard<std::mutex> lock(preparedMutex);
                prepared.push_back(meshTask);
                prepared.push_back(lineTask);
            }
        });
    threads.emplace_back([line] {
        for (int i = 0; i < 50; ++i) {
            // The points zigzag between y 0 and 1, and the width changes with each, so the line's
            // data keeps changing while it is being read.
            line->AddPoint(CZKIMPosition(i, i % 2, 0));
            line->SetLineWidth(float(i));
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // The joins above make it fine to read the vector without the lock. 4 threads with 5 rounds of
    // 2 tasks give 40 results, and none may carry an error text, whatever state of the line it
    // met.
    for (pplx::task<std::wstring>& task : prepared)
        EXPECT_EQ(task.get(), L"");
    Build(meshAss);
    Build(lineAss);
    EXPECT_EQ(mesh->GetCompGuidSet().size(), 1u);
}

TEST(ShowTasks, CancellationAndExceptionsEndAsTexts)
{
    pplx::cancellation_token_source cancel;
    // Cancelled before the task is created, so its body never runs and a plain get() would throw
    // instead of giving a text.
    cancel.cancel();
    const pplx::task<std::wstring> cancelled =
        pplx::create_task([] { return std::wstring(L"never"); }, cancel.get_token());
    EXPECT_EQ(detail::TextOnFailure(cancelled).get(), L"show data cancelled");
    const pplx::task<std::wstring> failed =
        pplx::create_task([]() -> std::wstring { throw std::runtime_error("decoder broke"); });
    EXPECT_EQ(detail::TextOnFailure(failed).get(), L"decoder broke");
    // A text that the task returned itself passes through unchanged.
    EXPECT_EQ(detail::TextOnFailure(pplx::task_from_result(std::wstring(L"load gltf error"))).get(),
              L"load gltf error");
}

}  // namespace KindTest
