/*
 * Reads named text values from an XML file into a map and converts them to numbers when they are
 * asked for. load() replaces the whole map; the getters return the caller's default when a name is
 * absent or its text does not convert.
 */
#include "platform/engine/Config.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Xml.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

Config* Config::get() {
    static Config instance;
    return &instance;
}

int Config::load(const char* path) {
    // Cleared before the file is looked at, so a failed load leaves no old values. A missing file
    // counts as success with an empty configuration.
    items_.clear();
    std::error_code error;
    if (!std::filesystem::exists(detail::resolveExisting(path), error)) return 1;
    Ptr<Xml> xml = Xml::create();
    if (!xml->load(path)) return 0;
    if (std::string(xml->getName()) != "config") {
        Log::error("Config::load(): \"%s\" has no config element\n", path);
        return 0;
    }
    for (int i = 0; i < xml->getNumChildren(); ++i) {
        const Ptr<Xml> item = xml->getChild(i);
        // Items without a name are skipped; if a name occurs twice, the later one wins.
        if (std::string(item->getName()) == "item" && *item->getArg("name"))
            items_[item->getArg("name")] = item->getData();
    }
    return 1;
}

int Config::isExist(const char* name) const {
    return name && items_.count(name) ? 1 : 0;
}

const char* Config::getString(const char* name, const char* value) const {
    const auto it = name ? items_.find(name) : items_.end();
    return it == items_.end() ? value : it->second.c_str();
}

float Config::getFloat(const char* name, float value) const {
    // The null default tells an absent name apart from a stored empty text.
    const char* text = getString(name, nullptr);
    if (!text) return value;
    std::vector<float> parsed;
    std::string reason;
    return detail::parseFloatNumbers(text, 1, parsed, reason) ? parsed[0] : value;
}

int Config::getInt(const char* name, int value) const {
    const char* text = getString(name, nullptr);
    if (!text) return value;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // The whole text must be a number: "12" gives 12, while "12px" and "" give the default. The
    // cast comparison rejects values such as 3000000000 where long is wider than int.
    return end != text && *end == '\0' && errno == 0 && parsed == int(parsed) ? int(parsed) : value;
}

}  // namespace Unigine
