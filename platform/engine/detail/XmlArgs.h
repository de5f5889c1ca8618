#pragma once

#include "platform/engine/Xml.h"

namespace Unigine {
namespace detail {

// Settings of a node kind as attributes of one of its elements ("player", "gui").
void writeNumberArg(Xml& xml, const char* name, double value);
void writeSwitchArg(Xml& xml, const char* name, bool value);
// Leave value as it was when the attribute is absent, or bad (logged) or out
// of the value's range.
void readNumberArg(const Xml& xml, const char* name, float& value);
void readNumberArg(const Xml& xml, const char* name, int& value);
void readSwitchArg(const Xml& xml, const char* name, bool& value);

}  // namespace detail
}  // namespace Unigine
