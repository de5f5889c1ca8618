/*
 * Answers each display operation with a fixed result and keeps no state, so calls may come in any
 * order and number.
 */
#include "core/engine/vr/CZKUNVR.h"

#include "platform/engine/Base.h"

namespace ZKSmartUnigine {

namespace {

constexpr int kNotRunning = -1;

}  // namespace

CZKUNVR::~CZKUNVR() {
    // Virtual dispatch in a destructor stops at this class, which the qualified name spells out:
    // an override of Shutdown does not run here.
    CZKUNVR::Shutdown();
}

void CZKUNVR::Shutdown() {}

void CZKUNVR::RenderFrame() {}

bool CZKUNVR::Init() {
    Unigine::Log::error("Unable to init VR runtime: %s\n", "this build has no OpenVR runtime");
    return false;
}

int CZKUNVR::GetDeviceClass(unsigned) {
    return kNotRunning;
}

int CZKUNVR::IsButtonPressed(unsigned, unsigned) {
    return kNotRunning;
}

void CZKUNVR::GetAxis(Unigine::Math::vec2& axisValue, unsigned, int) {
    axisValue = Unigine::Math::vec2(0.0f, 0.0f);
}

}  // namespace ZKSmartUnigine
