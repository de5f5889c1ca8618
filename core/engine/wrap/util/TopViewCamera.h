#pragma once

// The orthographic camera that looks straight down on a box, as values; the
// engine camera takes them once the scene is up.
#include "platform/engine/MathLib.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

struct SZKUNTopView {
    Unigine::Math::mat4 projection;
    // The orientation only; the eye is placed at position.
    Unigine::Math::dmat4 modelview;
    Unigine::Math::dvec3 position;
};

// The camera stands 2000 units above the top of the box, so the far plane lies
// 1 unit below its bottom; all arithmetic is in floats. A box without width or
// depth gives the identity projection, and an empty box is taken as the origin.
SZKUNTopView GetTopView(const Unigine::Math::WorldBoundBox& box);
// A camera set up with those values.
Unigine::Ptr<Unigine::Camera> CreateTopViewCamera(const Unigine::Math::WorldBoundBox& box);

}  // namespace ZKSmartUnigine
