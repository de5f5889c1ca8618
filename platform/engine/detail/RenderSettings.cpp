/*
 * Keeps one shared set of render settings and converts a set from and to XML attributes. Reading
 * and writing spell the same four attribute names, so a new setting needs a line in both
 * functions.
 */
#include "platform/engine/detail/RenderSettings.h"

#include "platform/engine/detail/KindXml.h"

namespace Unigine {
namespace detail {

RenderSettings& renderSettings() {
    static RenderSettings settings;
    return settings;
}

bool readRenderSettings(const Xml& element, RenderSettings& settings) {
    // Starting from defaults keeps values of an earlier read from surviving where this element has
    // no attribute.
    settings = RenderSettings();
    bool whole = true;
    const auto read = [&](const char* name, auto parse) {
        // An absent attribute is no error. A bad one only clears whole, so the attributes after it
        // are still read.
        if (element.isArg(name) && !parse(element.getArg(name))) {
            Log::warning("World: bad render %s \"%s\", the default is kept", name, element.getArg(name));
            whole = false;
        }
    };
    read("shadows", [&](const char* text) { return parseCount(text, settings.shadows); });
    read("shadow_distance", [&](const char* text) { return parseFloat(text, settings.shadowDistance); });
    read("preset0_color", [&](const char* text) { return parseFloats<4>(text, settings.presetColor[0]); });
    read("preset1_intensity", [&](const char* text) { return parseFloat(text, settings.presetIntensity[1]); });
    return whole;
}

// The colour of preset 1 and the intensity of preset 0 are not written, so a read gives their
// defaults.
void writeRenderSettings(const RenderSettings& settings, const Ptr<Xml>& element) {
    element->setName("render");
    element->setArg("shadows", std::to_string(settings.shadows).c_str());
    element->setArg("shadow_distance", formatDouble(settings.shadowDistance).c_str());
    element->setArg("preset0_color", formatVec4(settings.presetColor[0]).c_str());
    element->setArg("preset1_intensity", formatDouble(settings.presetIntensity[1]).c_str());
}

}  // namespace detail
}  // namespace Unigine
