#pragma once

#include <map>
#include <string>

namespace Unigine {

// Settings of "<data path>engine.cfg": <config><item name="n">value</item></config>.
// A missing item, or one that is not a number of the asked type, reads as the caller's default.
class Config {
public:
    static Config* get();

    // Replaces the items with the file's; a missing file leaves none (not an error),
    // a broken one is logged.
    int load(const char* path);
    int isExist(const char* name) const;
    const char* getString(const char* name, const char* value = "") const;
    float getFloat(const char* name, float value = 0.0f) const;
    int getInt(const char* name, int value = 0) const;

private:
    Config() = default;
    std::map<std::string, std::string> items_;
};

}  // namespace Unigine
