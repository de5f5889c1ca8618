#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Base.h"

namespace Unigine {

// XML element: name, text, ordered attributes ("args") and children. Children
// belong to their parent; a parent link does not own. Files are UTF-8.
class Xml : public detail::SelfHandle {
public:
    static Ptr<Xml> create();
    static Ptr<Xml> create(const char* name);
    ~Xml();

    // Replaces this element by the document's root element; on failure logs
    // the reason, leaves the element empty and returns 0.
    int parse(const char* text);
    int load(const char* path);
    // Writes this element and its subtree with a declaration and two-space indent.
    int save(const char* path, int flags = 0) const;
    // The subtree as text.
    std::string getText() const;
    void clear();

    const char* getName() const { return name_.c_str(); }
    void setName(const char* name) { name_ = name ? name : ""; }
    const char* getData() const { return data_.c_str(); }
    void setData(const char* data) { data_ = data ? data : ""; }

    Ptr<Xml> getParent() const;
    int getNumChildren() const { return int(children_.size()); }
    Ptr<Xml> getChild(int num) const;
    Ptr<Xml> getChild(const char* name) const;
    int findChild(const char* name) const;
    int isChild(const char* name) const { return findChild(name) >= 0; }
    // Moves child here (out of its old parent); refuses this element or an ancestor.
    int addChild(const Ptr<Xml>& child);
    Ptr<Xml> addChild(const char* name, int flags = 0);
    int removeChild(const Ptr<Xml>& child);
    void clearChildren();

    int getNumArgs() const { return int(args_.size()); }
    int isArg(const char* name) const { return findArg(name) >= 0; }
    int findArg(const char* name) const;
    const char* getArgName(int num) const;
    const char* getArgValue(int num) const;
    int setArgName(int num, const char* name);
    int setArgValue(int num, const char* value);
    int setArg(const char* name, const char* value);
    // "" when absent.
    const char* getArg(const char* name) const;
    int removeArg(const char* name);

private:
    Xml() = default;
    bool checkArg(int num, const char* what) const;
    void detachChild(Xml* child);

    std::string name_;
    std::string data_;
    std::vector<std::pair<std::string, std::string>> args_;
    // Number by name of the first arg of each name, for elements of many args;
    // rebuilt after a rename or a removal.
    mutable std::unordered_map<std::string, int> argIndex_;
    mutable bool argIndexStale_ = true;
    std::vector<Ptr<Xml>> children_;
    Xml* parent_ = nullptr;
};

}  // namespace Unigine
