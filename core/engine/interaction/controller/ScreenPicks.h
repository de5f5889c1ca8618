#pragma once

// The screen-ray picks the controller navigates by, on the current player.
// Screen positions are window pixels, y down; (-1, -1) is the mouse.
#include "platform/engine/MathLib.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {
namespace navigation {

// The first object on the ray under the intersection mask, with its hit point.
Unigine::Ptr<Unigine::Object> PickObjectByScreen(int x, int y, int mask, Unigine::Math::dvec3& point);
// Where the ray meets the plane through planePoint facing the player's view.
Unigine::Math::dvec3 ViewPlanePointByScreen(int x, int y, const Unigine::Math::dvec3& planePoint);
// The first hit along the segment when it is a static mesh, terrain, dynamic
// object or mesh cluster.
bool PickSceneBySegment(const Unigine::Math::dvec3& p0, const Unigine::Math::dvec3& p1, Unigine::Math::dvec3& point);

}  // namespace navigation
}  // namespace ZKSmartUnigine
