/*
 * Stores, loads and copies nodes that place the same node files many times. Instances name their
 * reference by its position in references_, so the order of that list must survive saving, loading
 * and copying. Loading and copying both go through addReference(), which ties each new reference
 * to this node.
 */
#include "platform/engine/Node.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

constexpr size_t TRANSFORM_ROW_NUMBERS = 12;

// Writes the top three rows, row by row; the fourth is left out.
std::string formatRows(const Math::dmat4& transform) {
    std::vector<double> numbers;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) numbers.push_back(transform.get(row, column));
    return detail::formatNumbers(numbers);
}

bool parseRows(const char* text, Math::dmat4& transform) {
    std::vector<double> numbers;
    if (!detail::parseNumbers(text, TRANSFORM_ROW_NUMBERS, numbers)) return false;
    // Number row * 4 + column belongs to that cell: row 1, column 2 is number 6.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) transform.set(row, column, numbers[size_t(row * 4 + column)]);
    return true;
}

}  // namespace

// The references are not children of this node, so it destroys them itself.
WorldInstances::~WorldInstances() {
    for (Ptr<NodeReference>& reference : references_) reference.destroy();
}

Ptr<NodeReference> WorldInstances::getReference(int num) const {
    if (num >= 0 && num < getNumReferences()) return references_[size_t(num)];
    Log::error("%s::getReference(): bad reference number %d", getTypeName(), num);
    return {};
}

void WorldInstances::addReference(const char* path) {
    const Ptr<NodeReference> reference = NodeReference::create(path);
    reference->setPlacement(this);
    references_.push_back(reference);
}

int WorldInstances::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    // Written in list order, since each instance's ref is a position in it.
    for (const Ptr<NodeReference>& reference : references_)
        xml->addChild("reference")->setData(reference->getFilePath());
    for (const Instance& instance : instances_) {
        const Ptr<Xml> element = xml->addChild("instance");
        element->setArg("ref", std::to_string(instance.reference).c_str());
        element->setData(formatRows(instance.transform).c_str());
    }
    return 1;
}

// Reads all references first, so that an instance may stand before its reference in the file. A
// bad instance is skipped and makes the result false, but the good ones stay.
bool WorldInstances::loadKind(const Xml& xml) {
    bool whole = true;
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        if (std::string(child->getName()) == "reference") addReference(child->getData());
    }
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        if (std::string(child->getName()) != "instance") continue;
        long long reference = -1;
        Instance instance{};
        // The range is checked while the number is still a long long, so the cast to int below
        // loses nothing.
        if (detail::parseInt(child->getArg("ref"), reference) && reference >= 0 && reference < getNumReferences() &&
            parseRows(child->getData(), instance.transform)) {
            instance.reference = int(reference);
            instances_.push_back(instance);
        } else {
            whole = false;
        }
    }
    return whole;
}

// Makes new references from the same paths in the same order, so the copied numbers still fit. The
// target must have no references yet, or they would be shifted.
void WorldInstances::copyInstances(WorldInstances& to) const {
    for (const Ptr<NodeReference>& reference : references_) to.addReference(reference->getFilePath());
    to.instances_ = instances_;
}

Ptr<Node> WorldCluster::copyKind() const {
    Ptr<WorldCluster> copy = create();
    copyInstances(*copy);
    return copy;
}

Ptr<Node> WorldClutter::copyKind() const {
    Ptr<WorldClutter> copy = create();
    copyInstances(*copy);
    return copy;
}

}  // namespace Unigine
