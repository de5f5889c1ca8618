#pragma once

// Colours, label texts and value checks the gizmos share.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/MathLib.h"

namespace ZKSmartUnigine {

inline constexpr Unigine::Math::vec4 GizmoYellow{1, 1, 0, 1};
inline constexpr Unigine::Math::vec4 GizmoWhite{1, 1, 1, 1};
// X, Y and Z.
inline constexpr Unigine::Math::vec4 GizmoAxisColours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
// The grey of fills, and the yellow of an active fill.
inline constexpr Unigine::Math::vec4 GizmoFill{0.5f, 0.5f, 0.5f, 0.25f};
inline constexpr Unigine::Math::vec4 GizmoActiveFill{1, 1, 0, 0.25f};

// The colour with alpha 1: the edges of a fill.
inline Unigine::Math::vec4 Opaque(const Unigine::Math::vec4& colour) {
    return {colour.x, colour.y, colour.z, 1.0f};
}

inline bool IsFinite(const Unigine::Math::dvec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The value printed with a printf format of one double.
inline std::string FormatGizmoValue(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

}  // namespace ZKSmartUnigine
