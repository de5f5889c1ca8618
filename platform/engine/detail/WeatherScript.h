#pragma once

#include "platform/engine/Base.h"

namespace Unigine {
namespace detail {

// The "weather" built-in world script: SetTimekvd(hour, cloud) and
// SetCloudkvd(hour, cloud) set both values, SetRainkvd(value) and
// SetWindkvd(value) one; the Get…kvd functions return the floats stored. The
// hour turns the "weather_sun" node about x.
void setWeatherScript(bool installed);
// False when no script is installed or it has no such function.
bool runWeatherFunction(const char* name, const Variable& a0, const Variable& a1, Variable& result);

}  // namespace detail
}  // namespace Unigine
