/*
 * Writes a material's own overrides to an XML tree and builds a registered material from such a
 * tree. An override is keyed by its entry's number in the shared definition but saved under the
 * entry's name, so renaming an entry cuts it off from values in existing files. Reading checks the
 * header, finds the parent, parses the overrides against the parent's definition and registers the
 * material last. The formatters and parsers work in pairs, and a change to one side needs the same
 * change on the other.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/detail/EngineFiles.h"
#include "platform/engine/detail/MaterialDefinition.h"

// ".mat": <material version name guid parent> with <options .../>, <state name>,
// <parameter name> and <texture name>path</texture>, own values only. "parent"
// is the parent's GUID for a user material, else the base's name.

namespace Unigine {
namespace detail {
namespace {

// Writes the first count components of each vector, separated by single spaces. Nine significant
// digits bring a float back from text as the same value; fewer could make it drift over save and
// load. With count 1, the vector (0.5, 0, 0, 0) becomes "0.5".
std::string formatFloats(const std::vector<Math::vec4>& values, int count) {
    std::string text;
    char number[32];
    for (const Math::vec4& v : values) {
        for (int c = 0; c < count; ++c) {
            std::snprintf(number, sizeof number, "%.9g", double(v[c]));
            if (!text.empty()) text += ' ';
            text += number;
        }
    }
    return text;
}

std::string formatValue(const ParameterValue& value) {
    switch (value.type) {
        case Material::PARAMETER_FLOAT:
            return formatFloats(value.values, 1);
        case Material::PARAMETER_TEXT:
            return value.text;
        default:
            return formatFloats(value.values, 4);
    }
}

// Splits the text at white space. Blank text succeeds with an empty list, so the caller has to
// check the count. On failure, out may hold the numbers read before the bad token.
bool parseFloats(const char* text, std::vector<float>& out) {
    out.clear();
    const char* at = text;
    while (true) {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        if (!*at) return true;
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(at, &end);
        if (end == at || errno == ERANGE) return false;
        out.push_back(v);
        at = end;
    }
}

// The number has to run to the end of the text: "12" passes, while "12x", "12 " and "" fail. errno
// is cleared first because strtol sets it on overflow but doesn't reset it on success. The
// explicit bounds matter where long is wider than int. On failure, value stays as it was.
bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || errno == ERANGE || v < -2147483647 || v > 2147483647) return false;
    value = int(v);
    return true;
}

bool parseValue(int type, const char* text, ParameterValue& value) {
    value = ParameterValue();
    value.type = type;
    if (type == Material::PARAMETER_TEXT) {
        value.text = text;
        return true;
    }
    std::vector<float> numbers;
    if (!parseFloats(text, numbers)) return false;
    // Zero means no fixed count: any multiple of four is then accepted, including none. Eight
    // numbers fill two vectors, while six are refused.
    const size_t expected = type == Material::PARAMETER_FLOAT    ? 1
                            : type == Material::PARAMETER_FLOAT4 ? 4
                                                                 : 0;
    if (expected ? numbers.size() != expected : numbers.size() % 4 != 0) return false;
    if (type == Material::PARAMETER_FLOAT) {
        value.values = {Math::vec4(numbers[0], 0, 0, 0)};
        return true;
    }
    for (size_t i = 0; i < numbers.size(); i += 4)
        value.values.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]);
    return true;
}

template <class Definition>
int indexOf(const std::vector<Definition>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return int(i);
    return -1;
}

// Reads the element's own values against the definition; the reason on failure.
bool readOverrides(const Xml& xml, const MaterialDefinition& definition, MaterialOverrides& own,
                   std::string& reason) {
    // A state, parameter or texture name that the definition lacks is skipped with a warning, but
    // a bad value under a known name fails the whole read. own may then be partly filled, so the
    // caller has to drop it. When a name is repeated, the later element wins.
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        const std::string kind = child->getName(), name = child->getArg("name");
        if (kind == "options") {
            for (int o = 0; o < NUM_OPTIONS; ++o) {
                if (!child->isArg(OPTION_NAMES[o])) continue;
                int value = 0;
                if (!parseInt(child->getArg(OPTION_NAMES[o]), value)) {
                    reason = std::string("bad option ") + OPTION_NAMES[o];
                    return false;
                }
                own.options[o] = value;
            }
        } else if (kind == "state") {
            const int num = indexOf(definition.states, name);
            int value = 0;
            if (num < 0) {
                Log::warning("Materials::loadMaterial(): unknown state \"%s\" skipped\n", name.c_str());
            } else if (!parseInt(child->getData(), value) || value < 0 ||
                       value >= definition.states[size_t(num)].choices) {
                reason = "bad value of state \"" + name + "\"";
                return false;
            } else {
                own.states[num] = value;
            }
        } else if (kind == "parameter") {
            const int num = indexOf(definition.parameters, name);
            // The type comes from the definition and not from the file, so "1 2 3 4" suits a
            // four-float parameter and is an error for a single float.
            ParameterValue value;
            if (num < 0) {
                Log::warning("Materials::loadMaterial(): unknown parameter \"%s\" skipped\n", name.c_str());
            } else if (!parseValue(definition.parameters[size_t(num)].value.type, child->getData(), value)) {
                reason = "bad value of parameter \"" + name + "\"";
                return false;
            } else {
                own.parameters[num] = value;
            }
        } else if (kind == "texture") {
            const int num = indexOf(definition.textures, name);
            if (num < 0)
                Log::warning("Materials::loadMaterial(): unknown texture \"%s\" skipped\n", name.c_str());
            else
                own.textures[num].path = child->getData();
        }
    }
    return true;
}

// Unset options are skipped because the material doesn't override them. The order may run from
// -1000000 to 1000000, and options without a case of their own are limited to 0 and 1.
bool optionsInRange(const MaterialOverrides& own) {
    for (int o = 0; o < NUM_OPTIONS; ++o) {
        if (!own.options[o]) continue;
        const int v = *own.options[o];
        const int highest = o == OPTION_TRANSPARENT ? Material::TRANSPARENT_BLEND
                            : o == OPTION_BLEND_SRC || o == OPTION_BLEND_DEST
                                ? Material::BLEND_ONE_MINUS_DEST_ALPHA
                            : o == OPTION_ORDER ? 1000000
                                                : 1;
        const int lowest = o == OPTION_ORDER ? -1000000 : 0;
        if (v < lowest || v > highest) return false;
    }
    return true;
}

}  // namespace

// Replaces the contents of xml and returns 1, or returns 0 when xml is null. Inherited values are
// left out, so a reloaded material takes them from its parent again. The material needs a parent,
// which is used here without a check.
int writeMaterialXml(const Material& material, const Ptr<Xml>& xml) {
    if (!xml) return 0;
    const MaterialDefinition& definition = MaterialRegistry::definition(material);
    const MaterialOverrides& own = MaterialRegistry::own(material);
    xml->clear();
    xml->setName("material");
    xml->setArg("version", ENGINE_FILE_VERSION);
    xml->setArg("name", material.getName());
    xml->setArg("guid", material.getGUID().getString());
    const Ptr<Material> parent = material.getParent();
    xml->setArg("parent", parent->isEditable() ? parent->getGUID().getString() : parent->getName());

    // Created at the first option that is set, so a material without own options gets no empty
    // element.
    Ptr<Xml> options;
    for (int o = 0; o < NUM_OPTIONS; ++o) {
        if (!own.options[o]) continue;
        if (!options) options = xml->addChild("options");
        options->setArg(OPTION_NAMES[o], std::to_string(*own.options[o]).c_str());
    }
    for (const auto& [num, value] : own.states) {
        Ptr<Xml> state = xml->addChild("state");
        state->setArg("name", definition.states[size_t(num)].name.c_str());
        state->setData(std::to_string(value).c_str());
    }
    for (const auto& [num, value] : own.parameters) {
        Ptr<Xml> parameter = xml->addChild("parameter");
        parameter->setArg("name", definition.parameters[size_t(num)].name.c_str());
        parameter->setData(formatValue(value).c_str());
    }
    for (const auto& [num, value] : own.textures) {
        Ptr<Xml> texture = xml->addChild("texture");
        texture->setArg("name", definition.textures[size_t(num)].name.c_str());
        texture->setData(value.path.c_str());
    }
    return 1;
}

Ptr<Material> readMaterialXml(const Ptr<Xml>& xml, const char* path) {
    const char* file = path ? path : "";
    std::string reason;
    const UGUID guid(xml->getArg("guid"));
    if (std::string(xml->getName()) != "material")
        reason = "no material element";
    else if (std::string(xml->getArg("version")) != ENGINE_FILE_VERSION)
        reason = "unknown version";
    else if (!guid.isValid())
        reason = "no valid guid";
    if (!reason.empty()) {
        Log::error("Materials::loadMaterial(): \"%s\": %s\n", file, reason.c_str());
        return {};
    }
    MaterialRegistry& registry = MaterialRegistry::get();
    const std::string parentText = xml->getArg("parent");
    Ptr<Material> parent = registry.findByGuid(UGUID(parentText.c_str()));
    if (!parent) parent = registry.findByName(parentText);
    if (!parent) {
        Log::warning("Materials::loadMaterial(): \"%s\": unknown parent \"%s\", using mesh_base\n", file,
                     parentText.c_str());
        parent = registry.findByName("mesh_base");
    }
    // The overrides are gathered in a local, so a bad value ends the load before anything is
    // registered. makeChild gives the child its parent's definition, which keeps the numbers found
    // here valid for it.
    MaterialOverrides own;
    if (!readOverrides(*xml, MaterialRegistry::definition(*parent), own, reason) || !optionsInRange(own)) {
        // reason is still empty when readOverrides passed and the range check failed.
        Log::error("Materials::loadMaterial(): \"%s\": %s\n", file,
                   reason.empty() ? "option out of range" : reason.c_str());
        return {};
    }
    Ptr<Material> material = registry.makeChild(parent, xml->getArg("name"), guid, "loadMaterial");
    if (!material) return {};
    MaterialRegistry::own(*material) = own;
    MaterialRegistry::setFilePath(*material, file);
    return material;
}

}  // namespace detail
}  // namespace Unigine
