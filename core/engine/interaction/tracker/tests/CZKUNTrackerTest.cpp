/*
 * Walks an engine actor along short paths with the tracker and checks where it stands, which state
 * the tracker is in and what the finish callback received. The path and the actor's place are set
 * before a start, because the start depends on both; run then alternates the tracker's step with
 * the engine's. At 2 m/s a walking time gives twice as many metres, which is how the expected
 * points are found. Start points are compared within 1e-9, walked points more loosely, since
 * walking advances in whole frames.
 */
#include <gtest/gtest.h>

#include "core/engine/interaction/tracker/CZKUNTracker.h"
#include "core/engine/interaction/tracker/tests/CZKUNTrackerActor.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using Unigine::Math::dvec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// An engine actor walking 2 m/s on a 10 m square path, without gravity.
class Tracker : public ::testing::Test {
protected:
    void SetUp() override {
        engineActor = Unigine::PlayerActor::create();
        engineActor->getBody()->setEnabled(0);
        engineActor->setCollision(0);
        engineActor->setMinVelocity(2.0f);
        actor = std::make_unique<CZKUNTrackerActor>(engineActor);
        tracker = std::make_unique<CZKUNTracker>(actor.get());
        tracker->SetFinishCallback([this](bool value) { finishes.push_back(value); });
    }
    void TearDown() override {
        // The tracker holds a bare pointer to actor, so it is destroyed while the actor and the
        // engine's world still exist.
        tracker.reset();
        Unigine::detail::WorldLoader::unload();
    }

    static CZKIMPolyline3D square(bool closed) {
        return CZKIMPolyline3D({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0),
                                CZKIMPosition(0, 10, 0)},
                               closed);
    }
    void placeActor(const CZKIMPosition& p) { actor->SetActorPosition(p); }
    // Frames of the tracker and then the engine's walk.
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just below a whole number loses
        // none: 2.5 s give 150 frames.
        const int frames = int(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The tracker goes first so that the engine walks with the heading and controls just
            // set. One frame covers about 0.033 m.
            tracker->Update();
            engineActor->updateMotion(kStep);
        }
    }
    CZKIMPosition position() const { return actor->GetActorPosition(); }

    Unigine::Ptr<Unigine::PlayerActor> engineActor;
    std::unique_ptr<CZKUNTrackerActor> actor;
    std::unique_ptr<CZKUNTracker> tracker;
    std::vector<bool> finishes;
};

void expectNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance) {
    EXPECT_LT(actual.DistToPt(expected), tolerance) << actual.GetX() << " " << actual.GetY() << " " << actual.GetZ();
}

}  // namespace

TEST_F(Tracker, WalksTheSquareAtTheActorsSpeed) {
    ASSERT_TRUE(tracker->SetPath(square(false)));
    placeActor(CZKIMPosition(50, 50, 0));  // far from the path: starts at its first point
    tracker->SetState(IZKUNTracker::eRunning);
    expectNear(position(), CZKIMPosition(0, 0, 0), 1e-9);
    EXPECT_TRUE(tracker->IsActive());

    struct Case {
        float seconds;
        CZKIMPosition expected;
    };
    const Case cases[] = {
        {2.5f, CZKIMPosition(5, 0, 0)},   // along the first side
        {5.0f, CZKIMPosition(10, 5, 0)},  // turned at the first corner
        {5.0f, CZKIMPosition(5, 10, 0)},
    };
    // The runs add up: after 2.5, 7.5 and 12.5 s the actor has walked 5, 15 and 25 m along sides
    // of 10 m.
    for (const Case& c : cases) {
        run(c.seconds);
        expectNear(position(), c.expected, 0.1);
    }
    EXPECT_TRUE(finishes.empty());
    run(5.0f);  // the open path ends at (0, 10)
    expectNear(position(), CZKIMPosition(0, 10, 0), 0.1);
    EXPECT_EQ(finishes, std::vector<bool>{false});
    EXPECT_EQ(tracker->GetState(), IZKUNTracker::eStopped);
    EXPECT_FALSE(actor->GetControlState(0));
}

TEST_F(Tracker, LoopWrapsFromTheLastOpenSegmentToTheFirst) {
    tracker->SetPath(square(true));
    tracker->SetLoop(true);
    placeActor(CZKIMPosition(0, 0, 0));
    tracker->SetState(IZKUNTracker::eRunning);
    // 16 s are 32 m: 30 m for the three sides, then 2 m from the first point. If the closing side
    // were walked, the actor would be at (0, 8) instead.
    run(16.0f);  // three sides, then back to the first point
    expectNear(position(), CZKIMPosition(2, 0, 0), 0.2);
    EXPECT_TRUE(finishes.empty());
    EXPECT_EQ(tracker->GetWalker().index, 0);
}

TEST_F(Tracker, ReverseWalksBackAndTurnsOnTheSpot) {
    tracker->SetPath(square(false));
    // In reverse, a start away from the path begins at its last point, (0, 10), and walks towards
    // (10, 10).
    tracker->SetReverse(true);
    placeActor(CZKIMPosition(-5, -5, 0));
    tracker->SetState(IZKUNTracker::eRunning);
    expectNear(position(), CZKIMPosition(0, 10, 0), 1e-9);
    run(2.5f);
    expectNear(position(), CZKIMPosition(5, 10, 0), 0.1);

    // The change comes 5 m into the walk, at (5, 10); another 2 m back towards (0, 10) give (3,
    // 10).
    tracker->SetReverse(false);
    EXPECT_EQ(tracker->GetState(), IZKUNTracker::eRunning);
    run(1.0f);
    expectNear(position(), CZKIMPosition(3, 10, 0), 0.1);
}

TEST_F(Tracker, StartsOnThePathOrTheNearestSegment) {
    struct Case {
        const char* name;
        CZKIMPosition actor;
        CZKIMPosition start;
        int segment;
    };
    // Being 0.1 m from the second side's far end sends the start back to the first point, while
    // being 0.15 m beside the middle of that side keeps the actor's place and picks segment 1.
    const Case cases[] = {
        {"on the second side", CZKIMPosition(10, 4, 0), CZKIMPosition(10, 4, 0), 1},
        {"near the second side's far end", CZKIMPosition(10, 9.9, 0), CZKIMPosition(0, 0, 0), 0},
        {"near the path, off every segment", CZKIMPosition(10.15, 4, 0), CZKIMPosition(10.15, 4, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker->SetPath(square(false));
        placeActor(c.actor);
        tracker->SetState(IZKUNTracker::eRunning);
        expectNear(position(), c.start, 1e-9);
        EXPECT_EQ(tracker->GetWalker().index, c.segment);
        // Stopping here makes the next case begin a new walk instead of setting eRunning on one
        // already under way.
        tracker->SetState(IZKUNTracker::eStopped);
    }
}

TEST_F(Tracker, ShortPathsAreRefusedAndAStartWithoutPathStops) {
    EXPECT_FALSE(tracker->SetPath(CZKIMPolyline3D({CZKIMPosition(1, 1, 1)})));
    EXPECT_FALSE(tracker->SetPath(CZKIMPolyline3D()));
    placeActor(CZKIMPosition(3, 3, 0));
    tracker->SetState(IZKUNTracker::eRunning);
    EXPECT_EQ(tracker->GetState(), IZKUNTracker::eStopped);
    // Even a start that never moves the actor reports its end through the callback.
    EXPECT_EQ(finishes, std::vector<bool>{false});
    expectNear(position(), CZKIMPosition(3, 3, 0), 1e-9);

    // A refused path keeps the one before it.
    ASSERT_TRUE(tracker->SetPath(square(false)));
    EXPECT_FALSE(tracker->SetPath(CZKIMPolyline3D({CZKIMPosition(1, 1, 1)})));
    tracker->SetState(IZKUNTracker::eRunning);
    EXPECT_EQ(tracker->GetState(), IZKUNTracker::eRunning);
}

TEST_F(Tracker, FollowsThePathsHeightAndHoldsTheTuningValue) {
    tracker->SetPath(CZKIMPolyline3D({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 5), CZKIMPosition(20, 0, 5)}));
    placeActor(CZKIMPosition(0, 0, 0));
    tracker->SetState(IZKUNTracker::eRunning);
    run(2.5f);
    // 2.5 s cover 5 m measured horizontally, half of the first segment's 10 m, and so half of its
    // 5 m rise.
    EXPECT_NEAR(position().GetZ(), 2.5, 0.1);
    EXPECT_DOUBLE_EQ(actor->GetActorParam(), 100000.0);
    tracker->SetState(IZKUNTracker::ePaused);
    // Pausing gives the actor back its own value of 10000 but leaves the forward control on.
    EXPECT_DOUBLE_EQ(actor->GetActorParam(), 10000.0);
    EXPECT_TRUE(actor->GetControlState(0));
}

TEST_F(Tracker, ARemovedPlayerIsNoLongerDriven) {
    tracker->SetPath(square(false));
    placeActor(CZKIMPosition(0, 0, 0));
    tracker->SetState(IZKUNTracker::eRunning);
    run(1.0f);
    tracker->SetTrackerPlayer(nullptr);
    EXPECT_FALSE(actor->GetControlState(0));
    EXPECT_EQ(tracker->GetState(), IZKUNTracker::eIdle);
    const CZKIMPosition stopped = position();
    tracker->SetState(IZKUNTracker::eRunning);
    // The engine's walk still runs here, so an unchanged position also shows that forward was
    // released.
    run(1.0f);
    expectNear(position(), stopped, 1e-9);
}
