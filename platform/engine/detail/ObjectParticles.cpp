#include "platform/engine/Objects.h"
#include "platform/engine/detail/KindXml.h"

namespace Unigine {

Ptr<ObjectParticles> ObjectParticles::create() {
    Ptr<ObjectParticles> particles = Ptr<ObjectParticles>::adopt(new ObjectParticles);
    particles->resetSurfaces({"particles"});
    return particles;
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
