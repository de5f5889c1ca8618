/*
 * Answers the weather functions by name from one state shared by the process. Setters store their
 * values, and those that take an hour also turn the sun node.
 */
#include "platform/engine/detail/WeatherScript.h"

#include <string>

#include "platform/engine/Players.h"

namespace Unigine {
namespace detail {

namespace {

struct Weather {
    bool installed = false;
    float time = 12.0f;
    float cloud = 0.0f;
    float rain = 0.0f;
    float wind = 0.0f;
};

Weather& weather() {
    static Weather state;
    return state;
}

// Noon puts the sun overhead; each hour turns it 15 degrees.
void turnSun(float hour) {
    const Ptr<Node> sun = Editor::get()->getNodeByName("weather_sun");
    if (!sun) return;
    // Hour 15 gives 45 degrees and hour 6 gives -90. The matrix is rebuilt from the rotation
    // alone, so the position has to be put back afterwards.
    Math::dmat4 transform(Math::rotateX((hour - 12.0f) * 15.0f));
    transform.setTranslate(sun->getPosition());
    sun->setTransform(transform);
}

}  // namespace

void setWeatherScript(bool installed) {
    // Installing again also resets the values to their defaults, noon and zeros.
    weather() = Weather{installed};
}

bool runWeatherFunction(const char* name, const Variable& a0, const Variable& a1, Variable& result) {
    Weather& state = weather();
    if (!state.installed || !name) return false;
    const std::string function = name;
    // Setters leave this 0 as their result. An unknown name also leaves 0, while the early return
    // above does not touch the result.
    result = Variable(0);
    if (function == "SetTimekvd" || function == "SetCloudkvd") {
        state.time = a0.getFloat();
        state.cloud = a1.getFloat();
        turnSun(state.time);
    } else if (function == "SetRainkvd") {
        state.rain = a0.getFloat();
    } else if (function == "SetWindkvd") {
        state.wind = a0.getFloat();
    } else if (function == "GetTimekvd") {
        result = Variable(state.time);
    } else if (function == "GetCloudkvd") {
        result = Variable(state.cloud);
    } else if (function == "GetRainkvd") {
        result = Variable(state.rain);
    } else if (function == "GetWindkvd") {
        result = Variable(state.wind);
    } else {
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace Unigine
