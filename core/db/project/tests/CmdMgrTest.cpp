// The engine console commands, run through the engine console as a user types them.
#include "core/db/project/tests/RuntimeFixture.h"

#include "core/tool/util/CZKTLStrTool.h"

#include "core/db/project/CZKDBCmdMgr.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "platform/engine/Console.h"

#include <cstdio>

using namespace RuntimeTest;

namespace {

// The engine log's ordinary messages while it lives.
class Messages
{
public:
    Messages()
    {
        // The handler keeps a pointer to this object, so the object must stay where it is and take
        // the handler out again when it ends. Warnings and errors are left out, so a test for
        // "nothing said" looks at ordinary messages alone.
        id_ = Unigine::Log::addHandler([this](int level, const char* text) {
            if (level == Unigine::Log::MESSAGE)
                lines.push_back(text);
        });
    }
    ~Messages() { Unigine::Log::removeHandler(id_); }

    std::vector<std::string> lines;

private:
    int id_ = 0;
};

class CmdMgr : public RuntimeFixture
{
protected:
    // The output of one console line.
    std::vector<std::string> Run(const std::string& line)
    {
        // Listening starts before the command and goes on through one frame, so output printed
        // during either is caught. The lines are copied out before the handler is removed.
        Messages messages;
        ZKSmartUnigine::GetIUNDirector()->RunConsoleCommand(CZKTLStrTool::CvtUtf8ToWStr(line));
        Engine().Frame();
        return messages.lines;
    }
    std::size_t Visualizers() const
    {
        return Engine()->GetEngineMgr()->GetVirObjsOfType(ZKSmartUnigine::IZKUNVirObj::Visualizer).size();
    }
    // A component of the project, selected in the engine scene.
    IZKDBComp* Selected()
    {
        IZKDBComp* comp = mgr->CreateComp(proj);
        std::vector<std::int32_t> ids;
        Scene()->AddPatchIds({comp->GetGuid()}, ids);
        Scene()->ClearSelection();
        Scene()->Select({comp->GetGuid()});
        return comp;
    }
};

// Matches a part of a line, so a test does not depend on the rest of the wording.
bool Says(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Destroying the project manager must take its commands out of the console, or a typed command
// would still call into an object that is gone.
TEST_F(CmdMgr, CommandsLiveAsLongAsTheManagerThatRegisteredThem)
{
    EXPECT_TRUE(Unigine::Console::get()->isCommand("zk_comp_get_guid"));
    EXPECT_TRUE(Unigine::Console::get()->isCommand("addsp"));
    mgr.reset();
    EXPECT_FALSE(Unigine::Console::get()->isCommand("zk_comp_get_guid"));
    EXPECT_FALSE(Unigine::Console::get()->isCommand("addsp"));
}

TEST_F(CmdMgr, AddSphereTakesAPositionAndAnOptionalSize)
{
    // Later counts are compared with this one, so visualizers that exist already do not matter.
    const std::size_t before = Visualizers();
    // Two coordinates or none are refused. Three are enough, and the number after the space is the
    // optional size.
    EXPECT_FALSE(Says(Run("addsp 1,2"), "OK"));
    EXPECT_FALSE(Says(Run("addsp"), "OK"));
    EXPECT_TRUE(Says(Run("addsp 1,2,3"), "OK"));
    EXPECT_TRUE(Says(Run("addsp 0,0,10 2.5"), "OK"));
    EXPECT_EQ(Visualizers(), before + 1) << "one visualizer serves every sphere";
}

// Every command here works on the selected component. With no selection, no such parameter, no
// value or no footprint the commands print nothing, so empty output is the expected answer and not
// a lost one.
TEST_F(CmdMgr, ComponentCommandsActOnTheSelection)
{
    Scene()->ClearSelection();
    EXPECT_TRUE(Run("zk_comp_get_guid").empty()) << "nothing selected, nothing said";
    IZKDBComp* comp = Selected();
    EXPECT_TRUE(Says(Run("zk_comp_get_guid"), CZKTLStrTool::CvtWStrToUtf8(comp->GetGuid().GetText())));
    comp->SetParam(L"Param_Floor", L"F3");
    EXPECT_TRUE(Says(Run("zk_comp_get_val Param_Floor"), "F3"));
    EXPECT_TRUE(Run("zk_comp_get_val Param_Absent").empty());

    EXPECT_TRUE(Run("zk_comp_set_val Param_Floor").empty()) << "a value is needed";
    // The refusal must come with its reason and leave the old value F3 in place.
    EXPECT_TRUE(Says(Run("zk_comp_set_val Param_Floor F9"), "developer commands are off"));
    EXPECT_EQ(comp->GetParam(L"Param_Floor"), L"F3");
    // The switch is static and so outlives this test's manager. It is turned off again right after
    // the one command that needs it.
    CZKDBCmdMgr::EnableDeveloperCommands(true);
    EXPECT_TRUE(Says(Run("zk_comp_set_val Param_Floor F9"), "OK"));
    CZKDBCmdMgr::EnableDeveloperCommands(false);
    EXPECT_EQ(comp->GetParam(L"Param_Floor"), L"F9");

    const std::size_t before = Visualizers();
    EXPECT_TRUE(Run("zk_show_comp_box").empty()) << "no footprint, no box";
    EXPECT_TRUE(Run("torvetest").empty());
    EXPECT_EQ(Visualizers(), before + 1) << "torvetest adds the empty box";
    // With a border set, the command that was silent above now has a box to show.
    comp->SetBorderInfo(BorderAt(0, 0));
    EXPECT_TRUE(Says(Run("zk_show_comp_box"), "OK"));
}

TEST_F(CmdMgr, PlayerPositionGivesTheCameraAndItsReversedAngles)
{
    ZKSmartUnigine::IZKUNEngineMgr* engine = Engine()->GetEngineMgr();
    engine->SetCameraPosition(CZKIMPosition(1, 2, 3));
    // The camera looks along +Y with Z up, for which the command must print a heading of -90 and a
    // pitch of 0.
    engine->SetCameraDirection(ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0),
                               ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1));
    const auto lines = Run("zk_player_pos");
    ASSERT_FALSE(lines.empty());
    // Pitch starts at 1 because 0 is the expected result; a value that was never read would
    // otherwise pass.
    double x = 0, y = 0, z = 0, heading = 0, pitch = 1;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%lf, %lf, %lf, %lf, %lf", &x, &y, &z, &heading, &pitch), 5)
        << lines.back();
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);
    EXPECT_NEAR(heading, -90.0, 1e-4) << "the heading with its sign reversed";
    EXPECT_NEAR(pitch, 0.0, 1e-4);
}
