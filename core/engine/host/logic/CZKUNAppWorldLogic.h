#pragma once

#include "core/engine/api/IZKUNContext.h"
#include "platform/engine/Engine.h"

namespace ZKSmartUnigine {

class CZKUNEngineMgr;

// Where the engine frame reaches the layer: its update runs the context's
// per-frame hook, its render the engine manager's render-stage hook. Its start
// sets up the player, installs the engine-wide input hooks (which pass key and
// button codes to the engine manager's player controller), sets the main
// view's post materials and shadow distance (all of these stay after the world
// ends) and adds the console commands "test1" and "test2", which show and hide
// the context's test line until its shut-down.
class CZKUNAppWorldLogic : public Unigine::WorldLogic {
public:
    void SetContext(IZKUNContext* context) { m_context = context; }
    int init() override;
    int update() override;
    int render() override;
    int shutdown() override;
    // The context's engine manager; null without a context.
    CZKUNEngineMgr* GetEngineMgr() const;

private:
    void ShowTestLine();
    void HideTestLine();

    IZKUNContext* m_context = nullptr;
};

// The far clipping distance of the player: the float with the bits 0x5015815D.
constexpr float kPlayerFarClip = 10033132544.0f;

}  // namespace ZKSmartUnigine
