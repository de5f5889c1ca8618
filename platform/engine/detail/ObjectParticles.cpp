/*
 * Simulates and draws particles that are kept in world space. Each game step, updateParticles()
 * finds the emitters among the registered nodes and has each one age, move and drop its particles
 * before emitting new ones. Emission is paced by a fractional count carried from step to step, and
 * last_ remembers where the emitter stood so that a continuous one can fill the way between.
 * Drawing turns the live particles into instance transforms of one quad.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/KindXml.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/WorldIndex.h"

namespace Unigine {

namespace {

constexpr float PARTICLES_PER_SECOND = 50.0f;
// Cap per emitter. At 50 particles a second it is reached only when they live for about 82 seconds
// (4096 / 50).
constexpr size_t MAX_PARTICLES = 4096;

}  // namespace

Ptr<ObjectParticles> ObjectParticles::create() {
    Ptr<ObjectParticles> particles = Ptr<ObjectParticles>::adopt(new ObjectParticles);
    particles->resetSurfaces({"particles"});
    return particles;
}

Math::dvec3 ObjectParticles::getParticlePosition(int num) const {
    if (num < 0 || num >= getNumParticles()) {
        Log::error("ObjectParticles::getParticlePosition(): bad particle %d", num);
        return {};
    }
    return particles_[size_t(num)].position;
}

// Uniform around the mean: mean 2 and spread 0.5 give values from 1.5 to 2.5. A spread larger than
// the mean can give a negative value, which emitAt() has to deal with.
float ObjectParticles::sample(const Math::vec2& meanSpread) {
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    return meanSpread.x + meanSpread.y * offset(random_);
}

void ObjectParticles::emitAt(const Math::dvec3& position) {
    // A particle over the cap is dropped, not postponed: simulate() has already taken it off
    // pending_.
    if (particles_.size() >= MAX_PARTICLES) return;
    // Three independent normal values, once normalized, point in all directions evenly; uniform
    // values would favour the corners of a cube. A zero vector has no direction, so up is used
    // instead.
    std::normal_distribution<float> axis(0.0f, 1.0f);
    Math::vec3 direction(axis(random_), axis(random_), axis(random_));
    direction = Math::length(direction) > 0.0f ? Math::normalize(direction) : Math::vec3(0, 0, 1);
    const float life = sample(life_);
    if (life <= 0.0f) return;
    particles_.push_back(
        {position, direction * sample(velocity_), 0.0f, life, std::max(0.0f, sample(radius_))});
    detail::lookChanged();
}

void ObjectParticles::simulate(float step) {
    // Live particles move, age or go: the picture is another one.
    if (!particles_.empty()) detail::lookChanged();
    for (Particle& particle : particles_) {
        particle.age += step;
        particle.position += Math::dvec3(particle.velocity * step);
    }
    // Removal comes before emission, so dead particles free their places under the cap, and new
    // ones start at age 0 and first move in the next step.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    const Math::dvec3 here = getWorldTransform().getTranslate();
    // Live particles have already moved on above, so they finish their lives while the emitter is
    // off. Clearing pending_ and placed_ makes it start afresh when enabled again, with no trail
    // drawn from where it was switched off.
    if (!emitterEnabled_ || !isEnabledInScene()) {
        pending_ = 0.0f;
        placed_ = false;
        return;
    }
    // Whole particles are emitted and the fraction is kept, so the rate doesn't depend on the step
    // length. A step of 0.25 owes 12.5: 12 are emitted and 0.5 stays, so the next such step emits
    // 13.
    pending_ += step * PARTICLES_PER_SECOND;
    const int count = int(pending_);
    pending_ -= float(count);
    const Math::dvec3 from = continuous_ && placed_ ? last_ : here;
    // With 4 particles they land at 1/4, 1/2, 3/4 and all of the way from the last position, so
    // the start point isn't used twice. A count of 0 skips the loop and with it the division.
    for (int i = 0; i < count; ++i) emitAt(from + (here - from) * (double(i + 1) / double(count)));
    last_ = here;
    placed_ = true;
}

void ObjectParticles::updateParticles(float step) {
    if (step <= 0.0f) return;
    for (const auto& [id, node] : detail::NodeRegistry::get().nodes())
        if (node->getType() == OBJECT_PARTICLES) static_cast<ObjectParticles*>(node)->simulate(step);
}

detail::DrawGeometry ObjectParticles::getDrawGeometry() const {
    if (particles_.empty()) return {};
    // Positions are brought into the node's space in double precision and narrowed to float only
    // afterwards, which keeps them exact far from the world origin.
    const Math::dmat4 toLocal = Math::inverse(getWorldTransform());
    placements_.clear();
    for (const Particle& particle : particles_) {
        const float diameter = 2.0f * particle.radius;
        placements_.push_back(Math::mat4(Math::translate(toLocal * particle.position)) *
                              Math::scale(Math::vec3(diameter, diameter, diameter)));
    }
    detail::DrawGeometry geometry = quad_.geometry(1.0f, 1.0f);
    // The geometry points at placements_, which the next call refills, so it must be used before
    // then.
    geometry.instances = &placements_;
    geometry.faceCamera = true;
    geometry.blended = true;
    return geometry;
}

int ObjectParticles::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    const Ptr<Xml> element = xml->addChild("particles");
    element->setArg("enabled", emitterEnabled_ ? "1" : "0");
    element->setArg("continuous", continuous_ ? "1" : "0");
    element->setArg("life", detail::formatVec2(life_).c_str());
    element->setArg("radius", detail::formatVec2(radius_).c_str());
    element->setArg("velocity", detail::formatVec2(velocity_).c_str());
    return 1;
}

bool ObjectParticles::loadKind(const Xml& xml) {
    // Each value is read even after a bad one; whole only remembers that something failed. Absent
    // settings keep their current values and are no failure.
    bool whole = Object::loadKind(xml);
    const int found = xml.findChild("particles");
    if (found < 0) return whole;
    const Ptr<Xml> element = xml.getChild(found);
    if (element->isArg("enabled")) whole &= detail::parseSwitch(element->getArg("enabled"), emitterEnabled_);
    if (element->isArg("continuous")) whole &= detail::parseSwitch(element->getArg("continuous"), continuous_);
    if (element->isArg("life")) whole &= detail::parseFloats<2>(element->getArg("life"), life_);
    if (element->isArg("radius")) whole &= detail::parseFloats<2>(element->getArg("radius"), radius_);
    if (element->isArg("velocity")) whole &= detail::parseFloats<2>(element->getArg("velocity"), velocity_);
    return whole;
}

Ptr<Node> ObjectParticles::copyKind() const {
    // Only the settings are copied: the new emitter starts with no particles, nothing pending and
    // no last position.
    Ptr<ObjectParticles> copy = Ptr<ObjectParticles>::adopt(new ObjectParticles);
    copy->emitterEnabled_ = emitterEnabled_;
    copy->continuous_ = continuous_;
    copy->life_ = life_;
    copy->radius_ = radius_;
    copy->velocity_ = velocity_;
    copyObjectState(*copy);
    return copy;
}

}  // namespace Unigine
