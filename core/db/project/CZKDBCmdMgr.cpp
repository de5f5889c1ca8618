/*
 * Registers a set of console commands with the engine's director for as long as the object lives.
 * Most of them work on the selected component, which is reached from the owner through the draw
 * manager, the engine context and the scene manager; if a link of that chain is absent, the
 * command ends silently. Results go to the engine log, and drawn shapes live in virtual objects
 * that are made on first use and kept in members.
 */
#include "core/db/project/CZKDBCmdMgr.h"

#include <atomic>
#include <cmath>
#include <charconv>
#include <cstring>
#include <functional>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/model/CZKDBModVirObj.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// The minus sign turns the angles round: a direction along +Y has an atan2 of pi/2 and so a
// heading of -90.
constexpr double kMinusDegreesPerRadian = -57.29577951308232;

const ZKSmartZkg::SZKLGZkgClr kShapeColour(255, 0, 0, 255);

// One switch for all instances, atomic so that it can be set from another thread than the one
// running commands.
std::atomic<bool> developerCommands{false};

// An index out of range and a null argument both give an empty text, so callers need only one
// test. The handlers read their own arguments from index 1.
std::wstring argText(int count, char** args, int index)
{
    return index < count && args[index] ? CZKTLStrTool::CvtUtf8ToWStr(args[index]) : std::wstring();
}

}  // namespace

void CZKDBCmdMgr::EnableDeveloperCommands(bool on)
{
    developerCommands = on;
}

CZKDBCmdMgr::CZKDBCmdMgr(IZKDBProjMgr* owner) : m_owner(owner)
{
    using Handler = void (CZKDBCmdMgr::*)(int, char**);
    const std::pair<const wchar_t*, Handler> commands[] = {
        {L"zk_comp_get_guid", &CZKDBCmdMgr::GetCompGuid}, {L"zk_comp_get_val", &CZKDBCmdMgr::GetCompValue},
        {L"zk_comp_set_val", &CZKDBCmdMgr::SetCompValue}, {L"zk_show_comp_box", &CZKDBCmdMgr::ShowCompBox},
        {L"zk_player_pos", &CZKDBCmdMgr::PlayerPos},       {L"torvetest", &CZKDBCmdMgr::TorveTest},
        {L"addsp", &CZKDBCmdMgr::AddSphere}};
    ZKSmartUnigine::IZKUNDirector* director = ZKSmartUnigine::GetIUNDirector();
    for (const auto& [name, method] : commands) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const Handler handler = method;
        // The callback holds this object's address, so each name is remembered and the destructor
        // unregisters it before the object is gone.
        director->AddConsoleCommand(name, [this, handler](int count, char** args) { (this->*handler)(count, args); });
        m_names.push_back(name);
    }
}

CZKDBCmdMgr::~CZKDBCmdMgr()
{
    ZKSmartUnigine::IZKUNDirector* director = ZKSmartUnigine::GetIUNDirector();
    for (const std::wstring& name : m_names)
        director->RemoveConsoleCommand(name);
}

void CZKDBCmdMgr::GetCompGuid(int, char**)
{
    if (CZKDBComp* comp = selectedComp())
        log(comp->GetGuid().GetText());
}

void CZKDBCmdMgr::GetCompValue(int count, char** args)
{
    const std::wstring key = argText(count, args, 1);
    CZKDBComp* comp = count >= 2 && !key.empty() ? selectedComp() : nullptr;
    if (!comp)
        return;
    const std::wstring value = comp->GetParam(key);
    // An empty value logs nothing.
    if (!value.empty())
        log(value);
}

void CZKDBCmdMgr::SetCompValue(int count, char** args)
{
    const std::wstring key = argText(count, args, 1);
    if (count < 3 || key.empty())
        return;
    // Only this command writes to a component, so it alone needs the switch. The test precedes the
    // selection lookup, so the refusal is logged even when nothing is selected.
    if (!developerCommands) {
        log(L"zk_comp_set_val: developer commands are off");
        return;
    }
    if (CZKDBComp* comp = selectedComp()) {
        comp->SetParam(key, argText(count, args, 2));
        log(L"OK");
    }
}

void CZKDBCmdMgr::ShowCompBox(int, char**)
{
    CZKDBComp* comp = selectedComp();
    CZKIMBoundingBox box;
    if (!comp || !comp->GetBorderBox(box))
        return;
    if (ZKSmartUnigine::IZKUNVirVisulizer* shapes = visualizer(m_boxes)) {
        shapes->AddBox(box, CZKIMTransf(), kShapeColour);
        log(L"OK");
    }
}

void CZKDBCmdMgr::PlayerPos(int, char**)
{
    ZKSmartUnigine::IZKUNContext* engine = context();
    ZKSmartUnigine::IZKUNEngineMgr* mgr = engine ? engine->GetEngineMgr() : nullptr;
    if (!mgr)
        return;
    const CZKIMPosition position = mgr->GetCameraPosition();
    CZKIMVector direction;
    CZKIMVector up;
    mgr->GetCameraDirection(direction, up);
    const float heading = float(std::atan2(direction.GetY(), direction.GetX()) * kMinusDegreesPerRadian);
    // asin takes the Z part as the sine of the angle, which holds for a direction of length 1.
    // Looking straight down, Z is -1 and the pitch comes out as +90.
    const float pitch = float(std::asin(direction.GetZ()) * kMinusDegreesPerRadian);
    std::wstring text;
    CZKTLStrTool::FormatStr(text, L"%f, %f, %f, %f, %f", position.GetX(), position.GetY(), position.GetZ(),
                            double(heading), double(pitch));
    log(text);
}

void CZKDBCmdMgr::TorveTest(int, char**)
{
    CZKDBComp* comp = selectedComp();
    if (!comp)
        return;
    CZKIMBoundingBox box;
    comp->GetBorderBox(box);
    if (ZKSmartUnigine::IZKUNVirVisulizer* shapes = visualizer(m_torve))
        shapes->AddBox(box, CZKIMTransf(), kShapeColour);
}

void CZKDBCmdMgr::AddSphere(int count, char** args)
{
    if (count < 2)
        return;
    ZKSmartTool::CZKTLJson centre;
    // The centre is one argument with commas: 10,20,5 becomes the array [10,20,5]. Anything that
    // does not parse to exactly three elements is ignored.
    ZKSmartTool::CZKTLJson::Parse(L"[" + argText(count, args, 1) + L"]", centre);
    if (!centre.IsArray() || centre.GetArySize() != 3)
        return;
    float size = 1.0f;
    if (count >= 3 && args[2]) {
        // The leading number of the text, 0 without one, whatever the locale.
        double value = 0.0;
        // Trailing text is ignored, so 2.5abc gives 2.5, and a text without a number leaves the 0
        // set above. The default of 1 applies only when the argument is absent.
        std::from_chars(args[2], args[2] + std::strlen(args[2]), value);
        size = float(value);
    }
    if (ZKSmartUnigine::IZKUNVirVisulizer* shapes = visualizer(m_spheres)) {
        shapes->AddSphere(CZKIMPosition(centre[0].AsDouble(), centre[1].AsDouble(), centre[2].AsDouble()), size,
                          kShapeColour);
        log(L"OK");
    }
}

ZKSmartUnigine::IZKUNContext* CZKDBCmdMgr::context() const
{
    IZKDBDrawMgr* draw = m_owner ? m_owner->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

CZKDBComp* CZKDBCmdMgr::selectedComp() const
{
    ZKSmartUnigine::IZKUNContext* engine = context();
    ZKSmartUnigine::IZKUNSceneManager* scene = engine ? engine->GetSceneManager() : nullptr;
    if (!scene)
        return nullptr;
    // The set is ordered by GUID, so with several components selected the commands take the one
    // with the lowest GUID, not the one picked first.
    const std::set<ZKSmartFormat::SZKFTGuid> selection = scene->GetSelection();
    if (selection.empty())
        return nullptr;
    // The owner is not null here, since context() would have answered null without it.
    return static_cast<CZKDBComp*>(m_owner->GetComp(*selection.begin()));
}

ZKSmartUnigine::IZKUNVirVisulizer* CZKDBCmdMgr::visualizer(std::unique_ptr<CZKDBModVirObj>& slot)
{
    // The object is reused while it still has a visualizer, so shapes of repeated commands gather
    // in it. Once the visualizer is gone, a new object takes the slot and the old one is
    // destroyed.
    if (!slot || !slot->GetVirVisulizer())
        slot = std::make_unique<CZKDBModVirObj>(context(), ZKSmartUnigine::IZKUNVirObj::Visualizer);
    return slot->GetVirVisulizer();
}

void CZKDBCmdMgr::log(const std::wstring& text) const
{
    if (ZKSmartUnigine::IZKUNContext* engine = context())
        engine->LogMessage(text);
}

}  // namespace ZKSmartDB
