#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Materials.h"

namespace Unigine {
namespace detail {

struct ParameterValue {
    int type = Material::PARAMETER_FLOAT;
    std::vector<Math::vec4> values;  // one float in values[0].x, one float4, or the array
    std::string text;
    bool operator==(const ParameterValue& o) const;
};

struct StateDefinition {
    std::string name;
    int value = 0;
    int choices = 2;  // values 0 .. choices - 1
};

struct ParameterDefinition {
    std::string name;
    ParameterValue value;
};

struct TextureDefinition {
    std::string name;
    std::string path;
};

// What a base material declares: its names and their default values.
struct MaterialDefinition {
    std::string name;
    std::string parentName;  // a base whose parent is another base
    std::vector<StateDefinition> states;
    std::vector<ParameterDefinition> parameters;
    std::vector<TextureDefinition> textures;
    // A base whose values callers set before use (the compute material); still not editable as a material.
    bool valuesWritable = false;
};

enum MaterialOption {
    OPTION_TWO_SIDED,
    OPTION_CAST_SHADOW,
    OPTION_CAST_WORLD_SHADOW,
    OPTION_DEPTH_MASK,
    OPTION_DEPTH_TEST,
    OPTION_ORDER,
    OPTION_TRANSPARENT,
    OPTION_BLEND_SRC,
    OPTION_BLEND_DEST,
    NUM_OPTIONS,
};
extern const char* const OPTION_NAMES[NUM_OPTIONS];
extern const int OPTION_DEFAULTS[NUM_OPTIONS];

struct TextureValue {
    std::string path;
    Ptr<Image> image;
};

// A material's own values, by index into its definition.
struct MaterialOverrides {
    std::map<int, int> states;
    std::map<int, ParameterValue> parameters;
    std::map<int, TextureValue> textures;
    std::optional<int> options[NUM_OPTIONS];
};

const std::vector<MaterialDefinition>& baseMaterialDefinitions();

// The material list behind Materials; it alone makes and removes materials.
class MaterialRegistry {
public:
    static MaterialRegistry& get();

    Ptr<Material> findByName(const std::string& name) const;
    Ptr<Material> findByGuid(const UGUID& guid) const;
    // A new child of parent (empty when the name is empty or taken).
    Ptr<Material> makeChild(const Ptr<Material>& parent, const char* name, const UGUID& guid,
                            const char* what);
    int remove(const UGUID& guid);
    const std::vector<Ptr<Material>>& all() const { return materials_; }

    static MaterialOverrides& own(Material& m) { return *m.own_; }
    static const MaterialOverrides& own(const Material& m) { return *m.own_; }
    static const MaterialDefinition& definition(const Material& m) { return *m.definition_; }
    static void setFilePath(Material& m, const std::string& path) { m.filePath_ = path; }

private:
    MaterialRegistry();
    std::vector<Ptr<Material>> materials_;
};

// The ".mat" form: writes a material's own values, reads them into a new child.
int writeMaterialXml(const Material& material, const Ptr<Xml>& xml);
Ptr<Material> readMaterialXml(const Ptr<Xml>& xml, const char* path);

}  // namespace detail
}  // namespace Unigine
