#pragma once

#include "platform/engine/MathLib.h"

namespace ZKSmartUnigine {

// The head-mounted display. This build carries no headset runtime (OpenVR is
// not available on this platform), so Init fails at once with the reason in
// the engine log, the display never runs and every other operation answers
// as for a display that is not running. Engine thread only.
class CZKUNVR {
public:
    CZKUNVR() = default;
    virtual ~CZKUNVR();
    CZKUNVR(const CZKUNVR&) = delete;
    CZKUNVR& operator=(const CZKUNVR&) = delete;

    virtual void Shutdown();
    // Nothing is drawn while the display is not running.
    virtual void RenderFrame();

    bool Init();
    // -1: no display runs.
    int GetDeviceClass(unsigned device);
    // -1: no display runs.
    int IsButtonPressed(unsigned device, unsigned button);
    // (0, 0): no display runs.
    void GetAxis(Unigine::Math::vec2& axisValue, unsigned device, int axis);
};

}  // namespace ZKSmartUnigine
