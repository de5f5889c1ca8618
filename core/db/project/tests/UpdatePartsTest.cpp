// The update manager's parts: the operation queue, the assemblies waiting
// for a build, the camera states of its workers and the providers that
// follow the camera.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <vector>

#include "core/db/project/CZKDBBuildSelection.h"
#include "core/db/project/CZKDBCameraSlots.h"
#include "core/db/project/CZKDBOpQueue.h"
#include "core/db/project/CZKDBProviderSet.h"

namespace {

using ZKSmartDB::CZKDBBuildSelection;
using ZKSmartDB::CZKDBCameraSlots;
using ZKSmartDB::CZKDBOpQueue;
using ZKSmartDB::CZKDBProviderSet;
using Camera = CZKDBCameraSlots::SZKTLCamera;

// The parts under test take the item type as a template argument, and the tests compare items by
// address alone, so an empty type is enough.
struct Tracked {};

// The limit for a worker to come back after Stop. A passing run does not use it up, since the wait
// ends as soon as the result is there.
constexpr std::chrono::seconds kDeadline{30};

// Drops what the queue stores beside the item, so that a listing can be compared with a plain
// vector, order included.
std::vector<Tracked*> TrackedOf(const std::vector<CZKDBOpQueue<Tracked>::SEntry>& entries)
{
    std::vector<Tracked*> items;
    for (const auto& entry : entries)
        items.push_back(entry.item);
    return items;
}

TEST(OpQueue, ListsInFirstQueuedOrderAndTellsAnEntryChangedSinceItWasListed)
{
    CZKDBOpQueue<Tracked> queue;
    Tracked a, b, c;
    queue.Record(&a, 4);
    queue.Record(&b, 1);
    queue.Record(&c, 5);
    // Codes 4 and 5 pass the filter and 1 does not. The entries are kept, because the checks below
    // ask whether they still describe the queue.
    const auto due = queue.Listed([](int code) { return code >= 4; });
    EXPECT_EQ(TrackedOf(due), (std::vector<Tracked*>{&a, &c}));

    // Recording 4 over 4 still makes the listed entry stale, so comparing codes would not be
    // enough to answer IsUnchanged.
    queue.Record(&a, 4);
    EXPECT_FALSE(queue.IsUnchanged(due[0])) << "the same code again is a change";
    EXPECT_TRUE(queue.IsUnchanged(due[1]));
    queue.Record(&b, 5);
    EXPECT_EQ(TrackedOf(queue.Listed([](int code) { return code == 5; })), (std::vector<Tracked*>{&b, &c}))
        << "a changed code keeps its place";

    // Recording kNone takes the item out of the queue, which is why its next code puts it behind b
    // and c instead of in its old first place.
    queue.Record(&a, CZKDBOpQueue<Tracked>::kNone);
    EXPECT_EQ(queue.CodeOf(&a), CZKDBOpQueue<Tracked>::kNone);
    EXPECT_FALSE(queue.IsUnchanged(due[0]));
    queue.Record(&a, 5);
    EXPECT_EQ(TrackedOf(queue.Listed([](int) { return true; })), (std::vector<Tracked*>{&b, &c, &a}))
        << "queued again, it goes last";
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_TRUE(queue.Has(5));
    EXPECT_FALSE(queue.Has(4));
}

// A box of two metres around the point at height 0.
CZKDBBuildSelection<Tracked>::CZKIMBoundingBox BoxAround(double x, double y)
{
    // Two opposite corners are enough to span the box: BoxAround(0, 20) reaches from 19 to 21 in y
    // and from -1 to 1 in height.
    CZKDBBuildSelection<Tracked>::CZKIMBoundingBox box;
    box.AddPosition(CZKDBBuildSelection<Tracked>::CZKIMPosition(x - 1, y - 1, -1));
    box.AddPosition(CZKDBBuildSelection<Tracked>::CZKIMPosition(x + 1, y + 1, 1));
    return box;
}

TEST(BuildSelection, ChoosesTheUnconditionalThenTheSeenNearestFirstAndAJobTakesOnlyWhatItsViewChose)
{
    CZKDBBuildSelection<Tracked> waiting;
    Tracked near, far, behind, loose, unbound, boxless;
    waiting.WaitByBox(&far, BoxAround(0, 200));
    waiting.WaitByBox(&near, BoxAround(0, 20));
    waiting.WaitByBox(&behind, BoxAround(0, -50));
    waiting.WaitUnconditionally(&loose);
    waiting.WaitByBox(&unbound, BoxAround(0, 100));
    // Losing its box moves the item to the unconditional ones: it is no longer indexed but still
    // waits, and is chosen whatever the camera sees.
    waiting.Unbound(&unbound);
    waiting.WaitByBox(&boxless, {});
    EXPECT_FALSE(waiting.IsIndexed(&unbound));
    EXPECT_TRUE(waiting.IsWaiting(&unbound));
    EXPECT_FALSE(waiting.IsWaiting(&boxless)) << "an empty box is not indexed";

    // Position and direction stay at their defaults. The boxes at y = 20 and y = 200 are expected
    // in view, the one at y = -50 is not.
    Camera camera;
    camera.nearPlane = 0.5;
    camera.farPlane = 1000;
    camera.fov = 1.2;
    const std::vector<Tracked*> jobs =
        waiting.Choose(ZKSmartTool::SZKTLFrustum::FromCamera(camera), camera.position);
    ASSERT_EQ(jobs.size(), 4u);
    // Compared as a set because the order among the unconditional items is left open; the seen
    // ones after them must come by distance, 20 before 200.
    EXPECT_EQ(std::set<Tracked*>(jobs.begin(), jobs.begin() + 2), (std::set<Tracked*>{&loose, &unbound}));
    EXPECT_EQ(jobs[2], &near);
    EXPECT_EQ(jobs[3], &far);

    EXPECT_TRUE(waiting.TakeChosen(&near));
    EXPECT_FALSE(waiting.TakeChosen(&near)) << "one job per choice";
    EXPECT_FALSE(waiting.TakeChosen(&behind));
    // Forget drops both the wait and the choice, while Leave below ends the wait and lets the job
    // already chosen still be taken.
    waiting.Forget(&far);
    EXPECT_FALSE(waiting.TakeChosen(&far));
    EXPECT_FALSE(waiting.IsWaiting(&far));
    waiting.Leave(&loose);
    EXPECT_FALSE(waiting.IsWaiting(&loose));
    EXPECT_TRUE(waiting.TakeChosen(&loose)) << "leaving the wait keeps the choice";
}

TEST(CameraSlots, EachWorkerTakesTheNewestStateOnceAndStopEndsAWait)
{
    CZKDBCameraSlots slots(2);
    Camera first, second;
    first.nearPlane = 1.0;
    second.nearPlane = 2.0;
    // Two pushes before any take: the second state replaces the first instead of queuing behind
    // it.
    slots.Push(first);
    slots.Push(second);
    Camera taken;
    ASSERT_TRUE(slots.Take(1, taken));
    EXPECT_EQ(taken.nearPlane, 2.0);

    // Take blocks while there is no new state, so it runs on a thread of its own. The async policy
    // matters: a deferred call would not start, and wait_for would not report a timeout.
    auto waiting = std::async(std::launch::async, [&] {
        Camera camera;
        return slots.Take(1, camera);
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "a taken state is not taken again";
    ASSERT_TRUE(slots.Take(0, taken)) << "the other worker still has its own";
    EXPECT_EQ(taken.nearPlane, 2.0);

    slots.Stop();
    ASSERT_EQ(waiting.wait_for(kDeadline), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    slots.Push(first);
    EXPECT_FALSE(slots.Take(0, taken)) << "stopped for good";
}

TEST(ProviderSet, AProviderJoinsOnceStartedUnlessRemovedMeanwhileAndPassesCountTheirLoading)
{
    CZKDBProviderSet<Tracked> providers;
    Tracked a, b;
    ASSERT_TRUE(providers.BeginStart(&a));
    EXPECT_FALSE(providers.BeginStart(&a));
    EXPECT_TRUE(providers.Passes().loading) << "a provider starting counts as loading";
    providers.FinishStart(&a);
    EXPECT_FALSE(providers.BeginStart(&a));

    // Removed between BeginStart and FinishStart, b must not join when its start finishes, so the
    // pass below visits a alone.
    ASSERT_TRUE(providers.BeginStart(&b));
    providers.Remove(&b);
    providers.FinishStart(&b);

    std::vector<Tracked*> visited;
    // The visitor's result says whether the provider is still loading: true keeps Passes().loading
    // set, and false from the last one clears it.
    providers.Pass([&](Tracked* item) {
        visited.push_back(item);
        return true;
    });
    EXPECT_EQ(visited, std::vector<Tracked*>{&a});
    EXPECT_EQ(providers.Passes().done, 1u);
    EXPECT_TRUE(providers.Passes().loading);

    providers.Pass([](Tracked*) { return false; });
    EXPECT_EQ(providers.Passes().done, 2u);
    EXPECT_FALSE(providers.Passes().loading);
    providers.Remove(&a);
    visited.clear();
    providers.Pass([&](Tracked* item) {
        visited.push_back(item);
        return true;
    });
    EXPECT_TRUE(visited.empty());
}

}  // namespace
