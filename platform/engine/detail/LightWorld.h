#pragma once

#include "platform/engine/Node.h"

namespace Unigine {

// A light from infinitely far, shining along the node's -z axis.
class LightWorld : public Node {
public:
    static Ptr<LightWorld> create(const Math::vec4& color = Math::vec4(1, 1, 1, 1));
    static Ptr<LightWorld> cast(const Ptr<Node>& node) { return node.dynamicAs<LightWorld>(); }

    void setColor(const Math::vec4& color) { color_ = color; }
    Math::vec4 getColor() const { return color_; }
    void setIntensity(float intensity) { intensity_ = intensity; }
    float getIntensity() const { return intensity_; }
    // The world direction the light travels.
    Math::vec3 getDirection() const { return -getWorldDirection(2); }

    // Adds <light color intensity/>.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    LightWorld() : Node(LIGHT_WORLD) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;

private:
    Math::vec4 color_{1, 1, 1, 1};
    float intensity_ = 1.0f;
};

}  // namespace Unigine
