#pragma once

#include <memory>
#include <vector>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/interaction/controller/CZKUNPlayerController.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"

// A tracker that records what the controller asks of it and, like a walk,
// writes control states into the player it drives.
class RecordingTracker : public ZKSmartUnigine::IZKUNTracker {
public:
    explicit RecordingTracker(ZKSmartUnigine::CZKUNPlayer* player) : player(player) {}
    void SetFollowView(bool) override {}
    void RefreshWalkerFlags() override {}
    void SetState(int s) override {
        state = s;
        states.push_back(s);
        player->SetControlState(0, s == 1);
    }
    bool SetPath(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D&) override { return true; }
    void Update() override { ++updates; }
    void SetFinishCallback(std::function<void(bool)>) override {}
    void SetPlayer(ZKSmartUnigine::CZKUNPlayer* p) override { player = p; }

    ZKSmartUnigine::CZKUNPlayer* player;
    std::vector<int> states;
    int updates = 0;
};

// A controller on the context's earth (without a weather set-up: globe
// conversions only), stepped once after every engine frame. The engine
// manager's own controller is dropped, so that only this one moves the player.
class ControllerTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        auto* engineMgr = dynamic_cast<ZKSmartUnigine::CZKUNEngineMgr*>(m_context->GetEngineMgr());
        ASSERT_TRUE(engineMgr);
        engineMgr->Reset();
        m_earth = dynamic_cast<ZKSmartUnigine::CZKUNEarth*>(m_context->GetEarth());
        ASSERT_TRUE(m_earth);
        m_controller = std::make_unique<ZKSmartUnigine::CZKUNPlayerController>(
            m_earth, [this](ZKSmartUnigine::CZKUNPlayer* player) {
                auto tracker = std::make_unique<RecordingTracker>(player);
                m_tracker = tracker.get();
                return tracker;
            });
    }
    void TearDown() override {
        m_controller.reset();
        NavigationTest::TearDown();
    }

    void Step(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
            m_controller->Update();
        }
    }
    static void MouseAt(int x, int y) { Unigine::App::get()->setMouse(x, y); }
    static Unigine::Ptr<Unigine::Player> Current() { return ZKSmartUnigine::GetCurrentPlayer(); }
    static Unigine::Ptr<Unigine::PlayerSpectator> Spectator() { return Unigine::PlayerSpectator::cast(Current()); }
    // The camera at the point, looking along heading and pitch.
    void Place(const Unigine::Math::dvec3& position, float heading, float pitch) {
        const auto spectator = Spectator();
        spectator->setPhiAngle(heading);
        spectator->setThetaAngle(pitch);
        spectator->setWorldPosition(position);
    }
    // Where the point appears on the screen.
    static Unigine::Math::ivec2 ScreenOf(const Unigine::Math::dvec3& point) {
        int x = 0, y = 0;
        Current()->getScreenPosition(x, y, point);
        return Unigine::Math::ivec2(x, y);
    }

    ZKSmartUnigine::CZKUNEarth* m_earth = nullptr;
    std::unique_ptr<ZKSmartUnigine::CZKUNPlayerController> m_controller;
    RecordingTracker* m_tracker = nullptr;
};
