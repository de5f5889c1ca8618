#pragma once

// One-line operations on engine XML elements. Texts are UTF-8. An empty
// element pointer reads as an element with no attributes and no children.
#include <string>

#include "platform/engine/Xml.h"

namespace ZKSmartUnigine {

// The attribute's value; "" when the element has no such attribute.
std::string GetXmlArgText(const Unigine::Ptr<Unigine::Xml>& xml, const std::string& name);
void SetXmlArgText(const Unigine::Ptr<Unigine::Xml>& xml, const std::string& name, const std::string& value);
// Sets the text of the first child element of that name; nothing when there is none.
void SetXmlChildData(const Unigine::Ptr<Unigine::Xml>& xml, const std::string& childName,
                     const std::string& text);
// Removes the first child element of that name; nothing when there is none.
void RemoveXmlChild(const Unigine::Ptr<Unigine::Xml>& xml, const std::string& childName);

}  // namespace ZKSmartUnigine
