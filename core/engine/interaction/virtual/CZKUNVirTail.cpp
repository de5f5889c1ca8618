/*
 * Drives one engine particle emitter, which is moved either by Update, following a node, or by
 * SetPosition; both end in EmitAt.
 */
#include "core/engine/interaction/virtual/CZKUNVirTail.h"

#include "core/engine/interaction/virtual/ColorValues.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

CZKUNVirTail::CZKUNVirTail() : particles_(Unigine::ObjectParticles::create()) {
    HandOverNode(particles_);
    // The material goes on first because the colour set below is a parameter of it.
    particles_->setMaterial("particles_base", "*");
    particles_->setEmitterContinuous(1);
    particles_->setLife(0.5f, 0.0f);
    particles_->setRadius(0.2f, 0.0f);
    particles_->setVelocity(0.0f, 0.0f);
    particles_->setMaterialParameterFloat4("diffuse_color", Unigine::Math::vec4(0.0f, 0.5f, 1.0f, 1.0f), 0);
}

CZKUNVirTail::~CZKUNVirTail() { DeleteNodeTree(particles_); }

void CZKUNVirTail::Update() {
    // A followed node overrides a position set by hand at the next update.
    if (followed_.IsValid()) EmitAt(followed_.GetNode()->getWorldPosition());
}

void CZKUNVirTail::SetRadius(float radius) { particles_->setRadius(radius, 0.0f); }

// Life sets the trail's length: at 0.5 seconds, an emitter moving 4 units a second trails about 2
// units.
void CZKUNVirTail::SetLife(float life) { particles_->setLife(life, 0.0f); }

void CZKUNVirTail::SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) {
    particles_->setMaterialParameterFloat4("diffuse_color", CvtColorToVec4(colour), 0);
}

void CZKUNVirTail::SetPosition(const CZKIMPosition& position) { EmitAt(CvtPositionToDVec3(position)); }

void CZKUNVirTail::EmitAt(const Unigine::Math::dvec3& position) {
    particles_->setWorldPosition(position);
    particles_->setEmitterEnabled(1);
}

}  // namespace ZKSmartUnigine
