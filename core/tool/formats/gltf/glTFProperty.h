#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace ygltf {

// Parts shared by every glTF object. Every extension is kept here as raw
// JSON, known or not; the extensions the program understands are held a
// second time as typed sub-objects by their owners.
struct glTFProperty {
    std::map<std::string, nlohmann::json> extensions;
    nlohmann::json extras;
};

// Objects held in the root's lists carry a name.
struct glTFChildOfRootProperty : glTFProperty {
    std::string name;
};

}  // namespace ygltf
