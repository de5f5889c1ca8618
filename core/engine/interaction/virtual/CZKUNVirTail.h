#pragma once

#include "core/engine/interaction/virtual/IZKUNVirTail.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

// An engine particle emitter with a continuous trail: life 0.5, radius 0.2,
// no velocity, light blue until coloured.
class CZKUNVirTail : public IZKUNVirTail {
public:
    CZKUNVirTail();
    ~CZKUNVirTail() override;
    CZKUNVirTail(const CZKUNVirTail&) = delete;
    CZKUNVirTail& operator=(const CZKUNVirTail&) = delete;

    EZKUNVirObjType GetVirObjType() const override { return ParticleTail; }
    // Moves the emitter to the followed node, when one is set.
    void Update() override;
    void SetRadius(float radius) override;
    void SetLife(float life) override;
    void SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) override;
    void SetPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    void SetFollowNode(const CZKUNGraph& node) override { followed_ = node; }

    Unigine::Ptr<Unigine::ObjectParticles> GetParticles() const { return particles_; }

private:
    void EmitAt(const Unigine::Math::dvec3& position);

    Unigine::Ptr<Unigine::ObjectParticles> particles_;
    CZKUNGraph followed_;
};

}  // namespace ZKSmartUnigine
