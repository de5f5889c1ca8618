#pragma once

#include "core/tool/formats/scene/SceneGroup.h"

// Sampling of scene animations into the animated pose of their target nodes.
namespace ygltf {

// Copies every node's rest pose into its animated pose.
void ResetAnimation(SceneGroup& group);

// Writes the animation's value at `time` into its targets: the time is clamped to
// the first key time .. (last key time - 0.001); at or before the first key time,
// and for a single key, the first key's value is held. Between keys the value is
// interpolated by the animation's interpolation: step, linear (spherical for
// rotations), Catmull-Rom through the neighbouring keys, or glTF cubic spline
// from the stored tangents. Spline rotations are normalised.
void EvalAnimation(const SceneAnimation& animation, float time);

}  // namespace ygltf
