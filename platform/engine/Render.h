#pragma once

#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"

namespace Unigine {

// Debug drawing queued for the current frame; the end of the frame empties it.
class Visualizer {
public:
    static Visualizer* get();

    void setEnabled(int enabled) { enabled_ = enabled != 0; }
    int isEnabled() const { return enabled_ ? 1 : 0; }
    // Screen coordinates 0..1, y down.
    void renderLine2D(const Math::vec3& p0, const Math::vec3& p1, const Math::vec4& color);
    void renderLine3D(const Math::dvec3& p0, const Math::dvec3& p1, const Math::vec4& color);
    void renderSphere(float radius, const Math::dmat4& transform, const Math::vec4& color);
    void renderBoundBox(const Math::BoundBox& box, const Math::dmat4& transform, const Math::vec4& color);
    void renderMessage3D(const Math::dvec3& position, const Math::vec3& offset, const char* text,
                         const Math::vec4& color, int outline = 0);

    struct Item {
        enum Kind { LINE_2D, LINE_3D, SPHERE, BOUND_BOX, MESSAGE_3D } kind;
        Math::dvec3 p0, p1;
        Math::dmat4 transform;
        Math::vec4 color;
        std::string text;
    };
    // What was queued this frame (nothing while disabled).
    const std::vector<Item>& getQueue() const { return queue_; }
    void clear() { queue_.clear(); }

private:
    Visualizer() = default;
    void queue(Item item);
    bool enabled_ = false;
    std::vector<Item> queue_;
};

}  // namespace Unigine
