/*
 * Keeps a process-wide registry of named parameter sets that inherit from one another. A Property
 * stores only its own values, and getParameter climbs the parent chain for the rest.
 * Properties::add is where the registry grows, whether through the constructor, clone or a loaded
 * library, and it keeps names and GUIDs unique. Loading checks a whole file before it adds
 * anything, and removal hands inherited values down to the children first.
 */
#include "platform/engine/Properties.h"

#include <algorithm>

#include "platform/engine/detail/EngineFiles.h"

// ".prop": <properties version> of <property name parent guid> elements, each
// with <parameter name>value</parameter> children; parents come first or are known.

namespace Unigine {

// Numbers cover the property's own parameters in insertion order, not inherited ones.
const char* Property::getParameterName(int num) const {
    if (num >= 0 && num < getNumParameters()) return parameters_[size_t(num)].first.c_str();
    Log::error("Property::getParameterName(): bad parameter number %d\n", num);
    return "";
}

// Looks only at this property's own list; a null name gives -1.
int Property::findParameter(const char* name) const {
    for (size_t i = 0; name && i < parameters_.size(); ++i)
        if (parameters_[i].first == name) return int(i);
    return -1;
}

const char* Property::getParameter(const char* name) const {
    // The nearest definition wins. The empty result for an unknown name looks the same as a
    // parameter whose value is empty, and a returned pointer lasts only until that value changes.
    for (const Property* p = this; p; p = p->parent_.get()) {
        const int num = p->findParameter(name);
        if (num >= 0) return p->parameters_[size_t(num)].second.c_str();
    }
    return "";
}

int Property::setParameter(const char* name, const char* value) {
    if (!editable_ || !name || !*name) {
        Log::error("Property::setParameter(): \"%s\" is not editable or the name is empty\n", name_.c_str());
        return 0;
    }
    // Only the own list is searched, so setting an inherited name adds an override here and leaves
    // the parent's value alone.
    const int num = findParameter(name);
    if (num >= 0)
        parameters_[size_t(num)].second = value ? value : "";
    else
        parameters_.emplace_back(name, value ? value : "");
    return 1;
}

Ptr<Property> Property::clone(const char* name) {
    if (!editable_) {
        Log::error("Property::clone(): \"%s\" is not editable\n", name_.c_str());
        return {};
    }
    // The copy becomes a sibling under the same parent, not a child, with its own GUID. A null
    // name turns into an empty one, which add refuses and logs.
    Ptr<Property> copy = Properties::get()->add(name ? name : "", UGUID::generate(), parent_, "clone");
    if (copy) copy->parameters_ = parameters_;
    return copy;
}

int Property::saveXml(const Ptr<Xml>& xml, int) const {
    if (!xml) return 0;
    xml->clear();
    xml->setName("property");
    xml->setArg("name", name_.c_str());
    // Parent links are saved by name, and inherited values are not written, so the parent has to
    // be known again on loading.
    if (parent_) xml->setArg("parent", parent_->getName());
    xml->setArg("guid", guid_.getString());
    for (const auto& [name, value] : parameters_) {
        Ptr<Xml> parameter = xml->addChild("parameter");
        parameter->setArg("name", name.c_str());
        parameter->setData(value.c_str());
    }
    return 1;
}

Properties* Properties::get() {
    static Properties instance;
    return &instance;
}

Properties::Properties() {
    // Calls add on this object directly, since get() cannot be entered again while its static
    // instance is still being constructed.
    Ptr<Property> base = add("surface_base", UGUID("5375e6d0-ba5e-4b5e-8f00-5375e6d0ba5e"), {}, "create");
    // Locks the base property: from here on it cannot be changed, cloned or removed.
    base->editable_ = false;
}

Ptr<Property> Properties::findProperty(const char* name) const {
    for (const Ptr<Property>& p : properties_)
        if (name && p->name_ == name) return p;
    return {};
}

Ptr<Property> Properties::add(const std::string& name, const UGUID& guid, const Ptr<Property>& parent,
                              const char* what) {
    const bool guidTaken = std::any_of(properties_.begin(), properties_.end(),
                                       [&](const Ptr<Property>& p) { return p->guid_ == guid; });
    // Lookups by name rely on this check: an empty or repeated name or GUID never enters the list.
    // The what argument only names the calling operation in the log.
    if (name.empty() || findProperty(name.c_str()) || !guid.isValid() || guidTaken) {
        Log::error("Property::%s(): the name \"%s\" or the GUID is empty or taken\n", what, name.c_str());
        return {};
    }
    Ptr<Property> property = Ptr<Property>::adopt(new Property);
    property->name_ = name;
    property->guid_ = guid;
    property->parent_ = parent;
    properties_.push_back(property);
    return property;
}

int Properties::removeProperty(const char* name) {
    Ptr<Property> doomed = findProperty(name);
    if (!doomed || !doomed->editable_) return 0;
    // Children keep the values they inherited from it.
    for (const Ptr<Property>& p : properties_) {
        if (p->parent_ != doomed) continue;
        // Only values the child lacks are copied. If the removed property has colour red and size
        // 2 and the child has size 5, the child ends with red and 5. Values from further up still
        // arrive through the new parent.
        for (const auto& [name, value] : doomed->parameters_)
            if (p->findParameter(name.c_str()) < 0) p->parameters_.emplace_back(name, value);
        p->parent_ = doomed->parent_;
    }
    // Must come before destroy(): handles compare by object, and the destroyed one would be empty
    // and no longer match its entry.
    properties_.erase(std::find(properties_.begin(), properties_.end(), doomed));
    doomed.destroy();
    return 1;
}

int Properties::loadProperties(const char* path) {
    Ptr<Xml> xml = Xml::create();
    if (!xml->load(path)) return 0;
    const char* file = path ? path : "";
    if (std::string(xml->getName()) != "properties" ||
        std::string(xml->getArg("version")) != detail::ENGINE_FILE_VERSION) {
        Log::error("Properties::loadProperties(): \"%s\": no properties element of version %s\n", file,
                   detail::ENGINE_FILE_VERSION);
        return 0;
    }
    // Check the whole library before adding any of it.
    std::vector<std::string> names;
    std::vector<UGUID> guids;
    for (int i = 0; i < xml->getNumChildren(); ++i) {
        const Ptr<Xml> p = xml->getChild(i);
        if (std::string(p->getName()) != "property") continue;
        const std::string name = p->getArg("name"), parent = p->getArg("parent");
        // A parent may be registered already or stand earlier in the file; a later one is refused.
        // The own name joins the list only after the checks, so a property cannot be its own
        // parent.
        const bool parentKnown = parent.empty() || findProperty(parent.c_str()) ||
                                 std::find(names.begin(), names.end(), parent) != names.end();
        const bool nameFree = !name.empty() && !findProperty(name.c_str()) &&
                              std::find(names.begin(), names.end(), name) == names.end();
        const UGUID guid(p->getArg("guid"));
        const bool guidFree = guid.isValid() && std::find(guids.begin(), guids.end(), guid) == guids.end() &&
                              std::none_of(properties_.begin(), properties_.end(),
                                           [&](const Ptr<Property>& known) { return known->guid_ == guid; });
        if (!nameFree || !parentKnown || !guidFree) {
            Log::error(
                "Properties::loadProperties(): \"%s\": property \"%s\" has a taken name, an unknown parent "
                "or a taken GUID\n",
                file, name.c_str());
            return 0;
        }
        names.push_back(name);
        guids.push_back(guid);
    }
    for (int i = 0; i < xml->getNumChildren(); ++i) {
        const Ptr<Xml> p = xml->getChild(i);
        if (std::string(p->getName()) != "property") continue;
        // File order guarantees that a parent from the same file is registered by now. An empty
        // parent name finds nothing, because no property has an empty name, and so gives no
        // parent.
        Ptr<Property> property = add(p->getArg("name"), UGUID(p->getArg("guid")),
                                     findProperty(p->getArg("parent")), "loadProperties");
        if (!property) return 0;
        for (int k = 0; k < p->getNumChildren(); ++k) {
            const Ptr<Xml> parameter = p->getChild(k);
            // A repeated parameter name overwrites the earlier value. A refused parameter is
            // logged by setParameter and does not stop the load.
            if (std::string(parameter->getName()) == "parameter")
                property->setParameter(parameter->getArg("name"), parameter->getData());
        }
    }
    return 1;
}

}  // namespace Unigine
