/*
 * Collects shapes and messages in one queue shared by the process. Each render call packs its
 * arguments into an Item and hands it to queue(), which drops it while the visualizer is disabled.
 * detail::endFrame() clears the queue, so whatever should stay must be queued again each frame.
 */
#include "platform/engine/Render.h"
#include "platform/engine/detail/EngineFrame.h"

namespace Unigine {

Visualizer* Visualizer::get() {
    static Visualizer visualizer;
    return &visualizer;
}

void Visualizer::queue(Item item) {
    if (enabled_) queue_.push_back(std::move(item));
}

void Visualizer::renderLine2D(const Math::vec3& p0, const Math::vec3& p1, const Math::vec4& color) {
    queue({Item::LINE_2D, Math::dvec3(p0), Math::dvec3(p1), {}, color, {}});
}

void Visualizer::renderLine3D(const Math::dvec3& p0, const Math::dvec3& p1, const Math::vec4& color) {
    queue({Item::LINE_3D, p0, p1, {}, color, {}});
}

void Visualizer::renderSphere(float radius, const Math::dmat4& transform, const Math::vec4& color) {
    // The radius goes into all three components of the first point.
    queue({Item::SPHERE, Math::dvec3(radius, radius, radius), {}, transform, color, {}});
}

void Visualizer::renderBoundBox(const Math::BoundBox& box, const Math::dmat4& transform,
                                const Math::vec4& color) {
    queue({Item::BOUND_BOX, Math::dvec3(box.minimum), Math::dvec3(box.maximum), transform, color, {}});
}

void Visualizer::renderMessage3D(const Math::dvec3& position, const Math::vec3& offset, const char* text,
                                 const Math::vec4& color, int) {
    // The offset travels in the second point's place, and null text becomes empty.
    queue({Item::MESSAGE_3D, position, Math::dvec3(offset), {}, color, text ? text : ""});
}

namespace detail {

void endFrame() {
    Visualizer::get()->clear();
}

}  // namespace detail
}  // namespace Unigine
