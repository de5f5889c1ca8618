#pragma once

#include <map>
#include <string>

#include "platform/engine/Materials.h"

namespace Unigine {
namespace detail {

// Settings of one object surface. Masks hold all ones except the intersection
// mask: 1 for ordinary surfaces (billboards and texts use 8).
struct ObjectSurface {
    std::string name;
    int enabled = 1;
    int collision = 1;
    int intersection = 1;
    int castShadow = 1;
    int castWorldShadow = 1;
    float minVisibleDistance = -1e9f;
    float maxVisibleDistance = 1e9f;
    float minFadeDistance = 0.0f;
    float maxFadeDistance = 0.0f;
    int viewportMask = ~0;
    int shadowMask = ~0;
    int lightMask = ~0;
    int intersectionMask = 1;
    int collisionMask = ~0;
    Ptr<Material> material;
    std::string property;
    // Values kept over the shared material.
    std::map<std::string, int> states;
    std::map<std::string, Math::vec4> parameters;
};

// The nearest hit of a local segment with an object's surfaces.
struct SurfaceHit {
    Math::vec3 point;
    Math::vec3 normal;
    int surface = -1;
    int instance = -1;
    int index = -1;
};

}  // namespace detail
}  // namespace Unigine
