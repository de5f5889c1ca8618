/*
 * Checks the engine manager's settings that depend on the project, the loaded world or the current
 * player: names and paths, controller and view cube, view switches, outline, node lookup, key
 * input and stereo test mode. Many tests change a setting, run a frame and then read the result
 * from the engine objects and not from the manager, since part of the work is done only during a
 * frame. World loads are used to tell state that belongs to one world from state that outlives it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/engine/interaction/enginemgr/tests/EngineMgrFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"
#include "platform/engine/Config.h"
#include "platform/engine/Console.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

using namespace ZKSmartUnigine;
using Position = IZKUNEngineMgr::CZKIMPosition;
using Vector = IZKUNEngineMgr::CZKIMVector;

namespace {

using EngineMgrWorld = EngineMgrTest;

const char* const kOutlineWorld = "<node type=\"NodeDummy\" name=\"outline_building\"/>";

}  // namespace

TEST_F(EngineMgrWorld, ProjectNameComesFromTheConfigurationOrTheDefault) {
    // A missing item and an item with empty text both lead to the default name; only real text
    // replaces it.
    const struct {
        const char* config;
        std::wstring name;
    } cases[] = {
        {"<config></config>", L"unigine_project"},
        {"<config><item name=\"zk_default_proj\"></item></config>", L"unigine_project"},
        {"<config><item name=\"zk_default_proj\">Harbour</item></config>", L"Harbour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        WriteData("engine.cfg", c.config);
        Unigine::Config::get()->load((DataFolder() + "engine.cfg").c_str());
        EXPECT_EQ(m_mgr->GetProjectName(), c.name);
        EXPECT_EQ(m_mgr->GetProjectPath(), m_mgr->GetDataPath() + c.name + L"/");
    }
}

TEST_F(EngineMgrWorld, DataPathIsAbsoluteAndEndsInASlash) {
    const std::wstring data = m_mgr->GetDataPath();
    EXPECT_EQ(data, m_temp.wide("Data") + L"/");
    // The data folder is cut off only where it starts the path. With an x in front, the same text
    // no longer counts as a prefix and the result is empty.
    EXPECT_EQ(m_mgr->GetDataRelativePath(data + L"Data/" + L"B.mesh"), L"Data/B.mesh");
    EXPECT_EQ(m_mgr->GetDataRelativePath(L"x" + data + L"B.mesh"), L"");
}

TEST_F(EngineMgrWorld, EachWorldGetsANewControllerAndViewCubeWhileTheViewCubeFlagStays) {
    ASSERT_NE(m_mgr->GetPlayerController(), nullptr);
    ASSERT_NE(m_mgr->GetViewCube(), nullptr);
    EXPECT_TRUE(m_mgr->IsViewCubeVisible());  // switched on when the engine started
    // Any speed other than the starting 4 would do: reading 4 again after the load proves that the
    // controller is new and did not inherit the 9.
    m_mgr->SetMoveSpeed(9.0f);
    m_mgr->SetViewCubeVisible(false);
    WriteWorld("next");
    m_context->LoadWorld(L"next");
    // Between the load and the first frame there is no controller or view cube, so callers must
    // expect null here and a move speed of 0.
    EXPECT_EQ(m_mgr->GetPlayerController(), nullptr);
    EXPECT_EQ(m_mgr->GetViewCube(), nullptr);
    EXPECT_EQ(m_mgr->GetMoveSpeed(), 0.0f);
    Frame();
    ASSERT_NE(m_mgr->GetPlayerController(), nullptr);
    EXPECT_NE(m_mgr->GetViewCube(), nullptr);
    EXPECT_EQ(m_mgr->GetMoveSpeed(), 4.0f);
    EXPECT_FALSE(m_mgr->IsViewCubeVisible());
}

TEST_F(EngineMgrWorld, ViewSwitchesReachTheCurrentPlayer) {
    const Unigine::Ptr<Unigine::Player> player = GetCurrentPlayer();
    ASSERT_TRUE(player);
    // Gives the filter something to overwrite. Switching the filter off leaves an empty string and
    // does not bring this value back.
    player->setPostMaterials("post_other");
    m_mgr->SetSkylineFilter(true);
    EXPECT_STREQ(player->getPostMaterials(), "post_filter_skyline");
    m_mgr->SetSkylineFilter(false);
    EXPECT_STREQ(player->getPostMaterials(), "");
    m_mgr->SetClipPlaneEnabled(true);
    EXPECT_EQ(player->isClipPlaneEnabled(), 1);
    // The normal becomes the first three components of the player's plane and the distance becomes
    // the fourth, sign unchanged.
    m_mgr->SetClipPlane(Vector(0, 0, 1), -2.5);
    EXPECT_EQ(player->getClipPlane(), Unigine::Math::dvec4(0, 0, 1, -2.5));
    m_mgr->SetClipPlaneEnabled(false);
    EXPECT_EQ(player->isClipPlaneEnabled(), 0);
}

TEST_F(EngineMgrWorld, OutlineShowsOnlyAboveThreeThousandWhileVisible) {
    Load("outlined", kOutlineWorld);
    const Unigine::Ptr<Unigine::Node> outline = m_mgr->FindNode(L"outline_building").GetNode();
    ASSERT_TRUE(outline);
    // The limit is exclusive: 3000.5 shows the outline, exactly 3000.0 does not. The two rows at
    // 5000 differ only in the flag, so they show that height alone is not enough.
    const struct {
        bool visible;
        double z;
        int enabled;
    } cases[] = {
        {true, 3000.5, 1}, {true, 3000.0, 0}, {true, 10.0, 0}, {true, 5000.0, 1}, {false, 5000.0, 0}, {false, 10.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        m_mgr->SetOutlineVisible(c.visible);
        m_mgr->SetCameraPosition(Position(0, 0, c.z));
        Frame();
        EXPECT_EQ(outline->isEnabled(), c.enabled);
    }
    // A new world starts with the outline switched on again.
    Load("outlined", kOutlineWorld);
    // The last row of the table left the outline switched off, so an enabled node at 4000 can only
    // come from a reset by the load.
    m_mgr->SetCameraPosition(Position(0, 0, 4000.0));
    Frame();
    EXPECT_EQ(m_mgr->FindNode(L"outline_building").GetNode()->isEnabled(), 1);
}

TEST_F(EngineMgrWorld, FindNodeGivesAnEmptyGraphForAnUnknownName) {
    Load("named", "<node type=\"NodeDummy\" name=\"town_hall\"/>");
    EXPECT_TRUE(m_mgr->FindNode(L"town_hall").IsValid());
    EXPECT_FALSE(m_mgr->FindNode(L"harbour").IsValid());
}

TEST_F(EngineMgrWorld, KeysReachTheControllerOnlyWhileTheConsoleIsClosed) {
    ASSERT_TRUE(m_mgr->SetPlayerMode(3, CZKUNGraph()));
    CZKUNPlayer* player = m_mgr->GetPlayerController()->GetPlayer();
    Unigine::App* app = Unigine::App::get();
    app->keyPress('w');
    EXPECT_TRUE(player->GetControlState(0));
    app->keyRelease('w');
    EXPECT_FALSE(player->GetControlState(0));

    // With the console open the same key must leave the control state untouched. It is released
    // before the console closes, so no key stays pressed in the app.
    Unigine::Console::get()->setActivity(1);
    app->keyPress('w');
    EXPECT_FALSE(player->GetControlState(0));
    app->keyRelease('w');
    Unigine::Console::get()->setActivity(0);
}

TEST_F(EngineMgrWorld, StereoTestModeRestoresTheMainViewWhenSwitchedOff) {
    m_mgr->SetStereoTestMode(true);
    Frame();
    EXPECT_EQ(Unigine::Render::get()->isMainViewportEnabled(), 0);
    m_mgr->SetStereoTestMode(false);
    // No frame runs in between: switching the mode off restores the main viewport at once, while
    // switching it on was checked after a frame.
    EXPECT_EQ(Unigine::Render::get()->isMainViewportEnabled(), 1);
    EXPECT_FALSE(m_mgr->IsStereoTestMode());
}
