#pragma once

#include <string>
#include <vector>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

// Numbers in engine XML files: doubles round-trip exactly, masks are unsigned.
std::string formatDouble(double value);
std::string formatNumbers(const std::vector<double>& values);
// False when the text holds anything but count finite numbers.
bool parseNumbers(const char* text, size_t count, std::vector<double>& values);
bool parseNumbers(const char* text, size_t count, std::vector<double>& values, std::string& reason);
// The same for numbers that a float holds: beyond its range is refused too.
bool parseFloatNumbers(const char* text, size_t count, std::vector<float>& values, std::string& reason);
bool parseInt(const char* text, long long& value);

// A transform as 16 numbers, column by column (the fourth row is 0 0 0 1).
std::string formatTransform(const Math::dmat4& transform);
bool parseTransform(const char* text, Math::dmat4& transform);

}  // namespace detail
}  // namespace Unigine
