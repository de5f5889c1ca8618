/*
 * Wraps engine XML calls with null checks, so callers can pass an empty element: reads give "" and
 * writes do nothing.
 */
#include "core/engine/wrap/util/XmlUtils.h"

using Unigine::Ptr;
using Unigine::Xml;

namespace ZKSmartUnigine {

std::string GetXmlArgText(const Ptr<Xml>& xml, const std::string& name) {
    if (!xml) return std::string();
    // A negative index means the attribute is absent; one that is present but empty also returns
    // "", so callers can't tell them apart.
    const int index = xml->findArg(name.c_str());
    if (index < 0) return std::string();
    return xml->getArgValue(index);
}

void SetXmlArgText(const Ptr<Xml>& xml, const std::string& name, const std::string& value) {
    if (xml) xml->setArg(name.c_str(), value.c_str());
}

void SetXmlChildData(const Ptr<Xml>& xml, const std::string& childName, const std::string& text) {
    if (!xml) return;
    if (const Ptr<Xml> child = xml->getChild(childName.c_str())) child->setData(text.c_str());
}

void RemoveXmlChild(const Ptr<Xml>& xml, const std::string& childName) {
    if (!xml) return;
    if (const Ptr<Xml> child = xml->getChild(childName.c_str())) xml->removeChild(child);
}

}  // namespace ZKSmartUnigine
