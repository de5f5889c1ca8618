#pragma once

#include "platform/engine/MathLib.h"
#include "platform/engine/Xml.h"

namespace Unigine {
namespace detail {

// The loaded world's render settings: <render shadows shadow_distance
// preset0_color preset1_intensity/> (absent attributes keep the defaults).
struct RenderSettings {
    int shadows = 1;
    float shadowDistance = 1000.0f;
    // Environment presets: ambient = preset 0 colour x preset 1 intensity.
    Math::vec4 presetColor[2] = {{1.0f, 1.0f, 1.0f, 0.3137255f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    float presetIntensity[2] = {1.0f, 0.1131465f};
};

RenderSettings& renderSettings();
// Defaults, then the element's attributes; false when one is bad (it keeps its default).
bool readRenderSettings(const Xml& element, RenderSettings& settings);
void writeRenderSettings(const RenderSettings& settings, const Ptr<Xml>& element);

}  // namespace detail
}  // namespace Unigine
