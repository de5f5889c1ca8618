#pragma once

#include <random>
#include <vector>

#include "platform/engine/Objects.h"

namespace Unigine {

// A particle emitter at the node: while enabled (and the node with it) it
// emits a fixed number of particles per second of game time, each with a life,
// radius and speed of mean +- spread (uniform) in a random direction. Particles
// live in the world, so a moving emitter leaves them behind; a continuous one
// spreads what it emits in a frame along the way it moved, an ordinary one
// emits at its position. One surface "particles" (particles_base) draws each
// particle as a camera-facing square of its diameter, blended.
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

    int getNumParticles() const { return int(particles_.size()); }
    // World position of a live particle (zero for a bad number).
    Math::dvec3 getParticlePosition(int num) const;
    // Drops every particle.
    void clearParticles() { particles_.clear(); }

    // Adds <particles enabled continuous life radius velocity/>.
    int saveXml(const Ptr<Xml>& xml) const override;
    detail::DrawGeometry getDrawGeometry() const override;
    // Moves every emitter's particles on by the game step.
    static void updateParticles(float step);

protected:
    ObjectParticles() : Object(OBJECT_PARTICLES) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    const char* getDefaultMaterialName() const override { return "particles_base"; }

private:
    struct Particle {
        Math::dvec3 position;
        Math::vec3 velocity;
        float age, life, radius;
    };
    void simulate(float step);
    void emitAt(const Math::dvec3& position);
    float sample(const Math::vec2& meanSpread);

    bool emitterEnabled_ = true;
    bool continuous_ = false;
    Math::vec2 life_{1, 0};
    Math::vec2 radius_{1, 0};
    Math::vec2 velocity_{0, 0};
    std::vector<Particle> particles_;
    std::minstd_rand random_;
    float pending_ = 0.0f;  // particles owed to the next step
    bool placed_ = false;   // whether last_ holds the position of the last step
    Math::dvec3 last_;
    mutable detail::QuadGeometry quad_;
    mutable std::vector<Math::mat4> placements_;
};

}  // namespace Unigine
