/*
 * Computes a straight-down orthographic view of a box and applies it to an engine camera.
 */
#include "core/engine/wrap/util/TopViewCamera.h"

using namespace Unigine::Math;

namespace ZKSmartUnigine {

namespace {

constexpr float kHeightAboveBox = 2000.0f;

}  // namespace

SZKUNTopView GetTopView(const WorldBoundBox& box) {
    const bool empty = !box.isValid();
    const vec3 low = empty ? vec3() : vec3(box.minimum);
    const vec3 high = empty ? vec3() : vec3(box.maximum);
    const vec3 centre = (low + high) / 2.0f;

    SZKUNTopView view;
    // The engine's ortho divides by the width and the depth.
    if (low.x < high.x && low.y < high.y) {
        // The extents are relative to the centre because the position carries it: x from 10 to 30
        // gives -10 to 10. For z from 0 to 50 the eye is at 2050 and the far distance is 2051,
        // reaching z = -1.
        view.projection = ortho(low.x - centre.x, high.x - centre.x, low.y - centre.y, high.y - centre.y,
                                0.0f, (high.z - low.z) + kHeightAboveBox + 1.0f);
    }
    // The up vector is +y, since z would be parallel to the view direction.
    view.modelview = dmat4(mat3(lookAt(vec3(), vec3(0, 0, -1), vec3(0, 1, 0))));
    view.position = dvec3(vec3(centre.x, centre.y, high.z + kHeightAboveBox));
    return view;
}

Unigine::Ptr<Unigine::Camera> CreateTopViewCamera(const WorldBoundBox& box) {
    const SZKUNTopView view = GetTopView(box);
    Unigine::Ptr<Unigine::Camera> camera = Unigine::Camera::create();
    camera->setProjection(view.projection);
    camera->setModelview(view.modelview);
    camera->setPosition(view.position);
    return camera;
}

}  // namespace ZKSmartUnigine
