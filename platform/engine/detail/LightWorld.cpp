/*
 * Creates, saves, loads and copies a world light, which adds a colour and an intensity to what
 * Node keeps. Both values travel through one "light" child element.
 */
#include "platform/engine/Objects.h"
#include "platform/engine/detail/KindXml.h"

namespace Unigine {

Ptr<LightWorld> LightWorld::create(const Math::vec4& color) {
    Ptr<LightWorld> light = Ptr<LightWorld>::adopt(new LightWorld);
    light->setColor(color);
    return light;
}

int LightWorld::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    const Ptr<Xml> light = xml->addChild("light");
    light->setArg("color", detail::formatVec4(color_).c_str());
    light->setArg("intensity", detail::formatDouble(intensity_).c_str());
    return 1;
}

bool LightWorld::loadKind(const Xml& xml) {
    const int found = xml.findChild("light");
    if (found < 0) return false;
    const Ptr<Xml> light = xml.getChild(found);
    bool whole = true;
    // A missing attribute keeps the current value and is no failure. A bad one makes the result
    // false, but the other attribute is still read.
    if (light->isArg("color")) whole &= detail::parseFloats<4>(light->getArg("color"), color_);
    if (light->isArg("intensity")) whole &= detail::parseFloat(light->getArg("intensity"), intensity_);
    return whole;
}

Ptr<Node> LightWorld::copyKind() const {
    Ptr<LightWorld> copy = create(color_);
    copy->intensity_ = intensity_;
    return copy;
}

}  // namespace Unigine
