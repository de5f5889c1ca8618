#pragma once

#include "platform/engine/Objects.h"

namespace Unigine {

// A particle emitter's settings (the particles themselves are not simulated);
// one surface "particles" drawn with particles_base.
class ObjectParticles : public Object {
public:
    static Ptr<ObjectParticles> create();
    static Ptr<ObjectParticles> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectParticles>(); }

    void setEmitterEnabled(int enabled) { emitterEnabled_ = enabled != 0; }
    int isEmitterEnabled() const { return emitterEnabled_ ? 1 : 0; }
    // Emits while moving as well as standing, leaving a trail.
    void setEmitterContinuous(int continuous) { continuous_ = continuous != 0; }
    int isEmitterContinuous() const { return continuous_ ? 1 : 0; }
    void setLife(float mean, float spread) { life_ = {mean, spread}; }
    float getLifeMean() const { return life_.x; }
    float getLifeSpread() const { return life_.y; }
    void setRadius(float mean, float spread) { radius_ = {mean, spread}; }
    float getRadiusMean() const { return radius_.x; }
    float getRadiusSpread() const { return radius_.y; }
    void setVelocity(float mean, float spread) { velocity_ = {mean, spread}; }
    float getVelocityMean() const { return velocity_.x; }
    float getVelocitySpread() const { return velocity_.y; }

    // Adds <particles enabled continuous life radius velocity/>.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    ObjectParticles() : Object(OBJECT_PARTICLES) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    const char* getDefaultMaterialName() const override { return "particles_base"; }

private:
    bool emitterEnabled_ = true;
    bool continuous_ = false;
    Math::vec2 life_{1, 0};
    Math::vec2 radius_{1, 0};
    Math::vec2 velocity_{0, 0};
};

}  // namespace Unigine
