/*
 * Keeps an XML document as a tree of elements and leaves only parsing and printing to pugixml.
 * parse copies the pugixml tree into this one through fillFrom, and getText goes the other way
 * through writeTo. A parent holds its children by handle while a child points back with a bare
 * parent_, so each change of children_ must keep the two in step. Arguments stay in order in
 * args_; argIndex_ is only a lookup over them, rebuilt when argIndexStale_ is set.
 */
#include "platform/engine/Xml.h"

#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace {

// 256 shifted left by 20 bits: 268435456 bytes, or 256 MiB. load passes it to readFile.
constexpr size_t MAX_XML_FILE = size_t(256) << 20;
// Elements nest at most this deep; the tree is built and freed recursively.
constexpr int MAX_XML_DEPTH = 256;
// Args of elements with more are found through an index.
constexpr size_t ARGS_SCANNED = 16;

// The root counts as depth 1, so 256 nested elements pass and the 257th fails. On false the target
// is left half filled, and the caller has to empty it as parse does.
bool fillFrom(Xml& target, const pugi::xml_node& source, int depth) {
    if (depth > MAX_XML_DEPTH) return false;
    target.setName(source.name());
    // setArg overwrites, so a name given twice in one element keeps its first position and its
    // last value.
    for (const pugi::xml_attribute& a : source.attributes()) target.setArg(a.name(), a.value());
    std::string data;
    for (const pugi::xml_node& child : source.children()) {
        if (child.type() == pugi::node_element) {
            if (!fillFrom(*target.addChild(child.name()), child, depth + 1)) return false;
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            // Pieces of text between child elements are joined: "a", a child, then "c" gives "ac".
            // Where the child stood in the text is lost.
            data += child.value();
        }
    }
    target.setData(data.c_str());
    return true;
}

void writeTo(const Xml& source, pugi::xml_node target) {
    target.set_name(source.getName());
    for (int i = 0; i < source.getNumArgs(); ++i)
        target.append_attribute(source.getArgName(i)).set_value(source.getArgValue(i));
    // The text is written once, ahead of the child elements, whatever its place was when parsed.
    if (*source.getData()) target.append_child(pugi::node_pcdata).set_value(source.getData());
    for (int i = 0; i < source.getNumChildren(); ++i)
        writeTo(*source.getChild(i), target.append_child(pugi::node_element));
}

pugi::xml_document toDocument(const Xml& root) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    // Has to agree with the encoding that getText passes to save.
    declaration.append_attribute("encoding") = "utf-8";
    writeTo(root, document.append_child(pugi::node_element));
    return document;
}

}  // namespace

Ptr<Xml> Xml::create() {
    return Ptr<Xml>::adopt(new Xml);
}

Ptr<Xml> Xml::create(const char* name) {
    Ptr<Xml> xml = create();
    xml->setName(name);
    return xml;
}

// Cuts both links: the parent drops its entry for this element, and children that other handles
// keep alive stop pointing at it.
Xml::~Xml() {
    if (parent_) parent_->detachChild(this);
    for (Ptr<Xml>& child : children_)
        if (child) child->parent_ = nullptr;
}

int Xml::parse(const char* text) {
    // Emptied before the text is looked at, so a failed parse leaves an empty element and not the
    // old contents. Its place under a parent stays.
    clear();
    name_.clear();
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_string(text ? text : "", pugi::parse_default | pugi::parse_declaration);
    const pugi::xml_node root = document.document_element();
    if (!result || !root) {
        Log::error("Xml::parse(): %s at offset %d\n", result ? "no root element" : result.description(),
                   int(result.offset));
        return 0;
    }
    if (!fillFrom(*this, root, 1)) {
        clear();
        name_.clear();
        Log::error("Xml::parse(): elements nest deeper than %d\n", MAX_XML_DEPTH);
        return 0;
    }
    return 1;
}

int Xml::load(const char* path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!detail::readFile(path, bytes, reason, MAX_XML_FILE)) {
        // An unreadable file empties the element just as an unparsable one does.
        clear();
        name_.clear();
        Log::error("Xml::load(): %s\n", reason.c_str());
        return 0;
    }
    // parse takes a C string, so the bytes need a closing zero. A zero byte inside the file ends
    // the text there.
    bytes.push_back(0);
    if (!parse(reinterpret_cast<const char*>(bytes.data()))) {
        Log::error("Xml::load(): can't parse \"%s\"\n", path);
        return 0;
    }
    return 1;
}

std::string Xml::getText() const {
    std::ostringstream out;
    toDocument(*this).save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

int Xml::save(const char* path, int) const {
    const std::string text = getText();
    std::string reason;
    if (!detail::writeFile(path, text.data(), text.size(), reason)) {
        Log::error("Xml::save(): %s\n", reason.c_str());
        return 0;
    }
    return 1;
}

// Leaves name_ alone; parse and load clear it themselves. argIndex_ may keep old entries, as the
// flag makes findArg rebuild it before its next use.
void Xml::clear() {
    data_.clear();
    args_.clear();
    argIndexStale_ = true;
    clearChildren();
}

Ptr<Xml> Xml::getParent() const {
    return Ptr<Xml>::of(parent_);
}

Ptr<Xml> Xml::getChild(int num) const {
    if (num < 0 || num >= getNumChildren()) {
        Log::error("Xml::getChild(): bad child number %d\n", num);
        return {};
    }
    return children_[size_t(num)];
}

Ptr<Xml> Xml::getChild(const char* name) const {
    const int num = findChild(name);
    return num < 0 ? Ptr<Xml>() : children_[size_t(num)];
}

// Of several children with the same name the first is found; a null name matches none.
int Xml::findChild(const char* name) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (name && children_[i]->name_ == name) return int(i);
    return -1;
}

int Xml::addChild(const Ptr<Xml>& child) {
    if (!child) return 0;
    // Climbs from this element to the root. Meeting child on the way, this element included, means
    // that adding it would close a ring of handles that keeps itself alive.
    for (const Xml* up = this; up; up = up->parent_) {
        if (up == child.get()) {
            Log::error("Xml::addChild(): \"%s\" can't become its own descendant\n", child->getName());
            return 0;
        }
    }
    // A handle of its own keeps the element alive while detachChild drops the old parent's. Adding
    // a child again to the parent it has moves it to the end.
    Ptr<Xml> kept = child;
    if (kept->parent_) kept->parent_->detachChild(kept.get());
    kept->parent_ = this;
    children_.push_back(kept);
    return 1;
}

Ptr<Xml> Xml::addChild(const char* name, int) {
    Ptr<Xml> child = create(name);
    addChild(child);
    return child;
}

int Xml::removeChild(const Ptr<Xml>& child) {
    if (!child || child->parent_ != this) return 0;
    Ptr<Xml> kept = child;
    detachChild(kept.get());
    return 1;
}

void Xml::clearChildren() {
    std::vector<Ptr<Xml>> old;
    // Swapped out first, so children_ is already empty when the old handles go. With parent_
    // cleared as well, the destructors of the children don't call back into detachChild.
    old.swap(children_);
    for (Ptr<Xml>& child : old)
        if (child) child->parent_ = nullptr;
}

// Also drops the entry of a child being destroyed, whose handle already reads empty.
void Xml::detachChild(Xml* child) {
    for (size_t i = children_.size(); i-- > 0;) {
        Xml* seen = children_[i].get();
        if (seen && seen != child) continue;
        if (seen) seen->parent_ = nullptr;
        // Moved out so that the element, if this was its last handle, is destroyed only after
        // erase has finished and children_ is whole again.
        Ptr<Xml> removed = std::move(children_[i]);
        children_.erase(children_.begin() + long(i));
        return;
    }
}

int Xml::findArg(const char* name) const {
    if (!name) return -1;
    if (args_.size() <= ARGS_SCANNED) {
        for (size_t i = 0; i < args_.size(); ++i)
            if (args_[i].first == name) return int(i);
        return -1;
    }
    if (argIndexStale_) {
        argIndex_.clear();
        // emplace keeps the first entry of a name. With duplicates, which setArgName can make, the
        // index thus finds the same argument as the scan does.
        for (size_t i = 0; i < args_.size(); ++i) argIndex_.emplace(args_[i].first, int(i));
        argIndexStale_ = false;
    }
    const auto found = argIndex_.find(name);
    return found == argIndex_.end() ? -1 : found->second;
}

bool Xml::checkArg(int num, const char* what) const {
    if (num >= 0 && num < getNumArgs()) return true;
    Log::error("Xml::%s(): bad argument number %d\n", what, num);
    return false;
}

const char* Xml::getArgName(int num) const {
    return checkArg(num, "getArgName") ? args_[size_t(num)].first.c_str() : "";
}

const char* Xml::getArgValue(int num) const {
    return checkArg(num, "getArgValue") ? args_[size_t(num)].second.c_str() : "";
}

int Xml::setArgName(int num, const char* name) {
    if (!checkArg(num, "setArgName")) return 0;
    args_[size_t(num)].first = name ? name : "";
    argIndexStale_ = true;
    return 1;
}

// The index maps names to positions, so a new value leaves it valid.
int Xml::setArgValue(int num, const char* value) {
    if (!checkArg(num, "setArgValue")) return 0;
    args_[size_t(num)].second = value ? value : "";
    return 1;
}

int Xml::setArg(const char* name, const char* value) {
    if (!name || !*name) return 0;
    const int num = findArg(name);
    if (num >= 0) return setArgValue(num, value);
    args_.emplace_back(name, value ? value : "");
    // Appending shifts no earlier position, so an index that is up to date is extended instead of
    // rebuilt.
    if (!argIndexStale_) argIndex_.emplace(name, int(args_.size() - 1));
    return 1;
}

// An absent argument and an empty one both read as "". The pointer leads into args_ and holds only
// until the arguments change.
const char* Xml::getArg(const char* name) const {
    const int num = findArg(name);
    return num < 0 ? "" : args_[size_t(num)].second.c_str();
}

int Xml::removeArg(const char* name) {
    const int num = findArg(name);
    if (num < 0) return 0;
    args_.erase(args_.begin() + num);
    // Every argument behind the removed one has moved down by one position.
    argIndexStale_ = true;
    return 1;
}

}  // namespace Unigine
