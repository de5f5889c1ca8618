/*
 * Stores a node's data string in an XML element and reads it back. Data made up purely of elements
 * becomes real child elements, and anything else is kept as text. Reading looks at whether
 * children exist to choose the way back, so blanks between elements may not survive the round
 * trip.
 */
#include "platform/engine/detail/NodeData.h"

#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace Unigine {
namespace detail {

namespace {

// True when the text is one or more elements with nothing but blanks between them.
bool isElementList(const std::string& data) {
    pugi::xml_document document;
    // XML allows a single root, so a wrapper is needed to parse several elements side by side.
    const std::string wrapped = "<data>" + data + "</data>";
    if (!document.load_string(wrapped.c_str(), pugi::parse_default)) return false;
    const pugi::xml_node root = document.first_child();
    bool anyElement = false;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_element)
            anyElement = true;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return false;
    }
    return anyElement;
}

void toPugi(const Xml& element, pugi::xml_node into) {
    pugi::xml_node node = into.append_child(element.getName());
    for (int i = 0; i < element.getNumArgs(); ++i)
        node.append_attribute(element.getArgName(i)).set_value(element.getArgValue(i));
    // Text goes in before the children, so its position between them isn't kept.
    if (*element.getData()) node.append_child(pugi::node_pcdata).set_value(element.getData());
    for (int i = 0; i < element.getNumChildren(); ++i) toPugi(*element.getChild(i), node);
}

}  // namespace

void writeNodeData(const std::string& data, const Ptr<Xml>& element) {
    if (!isElementList(data)) {
        element->setData(data.c_str());
        return;
    }
    const Ptr<Xml> parsed = Xml::create();
    parsed->parse(("<data>" + data + "</data>").c_str());
    // Collected first, so that the loop by number doesn't depend on what addChild() does to the
    // parsed tree.
    std::vector<Ptr<Xml>> children;
    for (int i = 0; i < parsed->getNumChildren(); ++i) children.push_back(parsed->getChild(i));
    for (const Ptr<Xml>& child : children) element->addChild(child);
}

std::string readNodeData(const Xml& element) {
    if (!element.getNumChildren()) return element.getData();
    pugi::xml_document document;
    for (int i = 0; i < element.getNumChildren(); ++i) toPugi(*element.getChild(i), document);
    std::ostringstream out;
    // Raw output adds no indentation or line breaks, which would otherwise end up in the data.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace detail
}  // namespace Unigine
