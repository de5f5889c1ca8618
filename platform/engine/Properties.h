#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/Xml.h"

namespace Unigine {

// A named set of text parameters; a child overrides some of its parent's.
// "surface_base" is built in and not editable.
class Property : public detail::SelfHandle {
public:
    const char* getName() const { return name_.c_str(); }
    UGUID getGUID() const { return guid_; }
    Ptr<Property> getParent() const { return parent_; }
    int isEditable() const { return editable_ ? 1 : 0; }

    int getNumParameters() const { return int(parameters_.size()); }
    const char* getParameterName(int num) const;
    int findParameter(const char* name) const;
    // The own value, else the parent's; "" when neither has one.
    const char* getParameter(const char* name) const;
    int setParameter(const char* name, const char* value);

    // A new registered property with this one's parent and parameters and a new
    // GUID; empty (logged) when the name is empty or taken, or for a base.
    Ptr<Property> clone(const char* name);
    // Fills xml as a "property" element.
    int saveXml(const Ptr<Xml>& xml, int flags = 0) const;

private:
    friend class Properties;
    Property() = default;

    std::string name_;
    UGUID guid_;
    Ptr<Property> parent_;
    bool editable_ = true;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

class Properties {
public:
    static Properties* get();

    Ptr<Property> findProperty(const char* name) const;
    // Reads a ".prop" library; 0 (logged, nothing added) when it is refused.
    int loadProperties(const char* path);
    int getNumProperties() const { return int(properties_.size()); }
    // 1 when removed; 0 for an unknown name or a base. Children move to its
    // parent, keeping the values they inherited from it.
    int removeProperty(const char* name);

private:
    friend class Property;
    Properties();
    Ptr<Property> add(const std::string& name, const UGUID& guid, const Ptr<Property>& parent,
                      const char* what);

    std::vector<Ptr<Property>> properties_;
};

}  // namespace Unigine
