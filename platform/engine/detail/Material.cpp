/*
 * Implements materials that inherit values from a parent. Names, types and defaults come from a
 * shared definition, while each material keeps only the values set on it in own_. A getter takes
 * the nearest own value up the parent chain and falls back to the default, so a change in a parent
 * shows in children that have not set that value. Setters check the number or name, type, range
 * and editability before they store anything, and report a change through detail::lookChanged().
 * Creating children is left to MaterialRegistry.
 */
#include "platform/engine/Materials.h"

#include <algorithm>
#include <utility>

#include "platform/engine/detail/WorldIndex.h"
#include "platform/engine/detail/InRange.h"
#include "platform/engine/detail/MaterialDefinition.h"
#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace {

using detail::MaterialOverrides;

// Sets an own value; a value that differs from the one held changes the look.
template <class Map, class Value>
void assignOwn(Map& map, int num, Value value) {
    // Only this material's own entry is compared. Setting a value equal to the inherited one still
    // stores it, and from then on it no longer follows the parent.
    const auto found = map.find(num);
    if (found != map.end() && found->second == value) return;
    map[num] = std::move(value);
    detail::lookChanged();
}

using detail::inRange;

// The nearest own value along the chain of editable (or value-writable) materials, else null.
template <class Pick>
auto findOwn(const Material* m, Pick pick) -> decltype(pick(detail::MaterialRegistry::own(*m))) {
    // The walk ends at the first base material that is neither editable nor writable, as its
    // values are in the definition and the caller falls back to those. The same number is looked
    // up in each material, so all materials of a chain must number their states, parameters and
    // textures alike.
    for (; m && (m->isEditable() || detail::MaterialRegistry::definition(*m).valuesWritable);
         m = m->getParent().get()) {
        if (auto found = pick(detail::MaterialRegistry::own(*m))) return found;
    }
    return nullptr;
}

// Returns a pointer into the map, not a copy. Since std::map doesn't move its entries, it stays
// valid until that entry is erased, but it sees later changes of the value.
template <class Map>
auto entry(const Map& map, int key) -> const typename Map::mapped_type* {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

Material::Material() : own_(std::make_unique<MaterialOverrides>()) {}
// Defined here because destroying own_ needs the full MaterialOverrides type.
Material::~Material() = default;

// The child starts without own values, so it looks like this material until something is set on
// it. The result is empty when the registry refuses the name; a null path sets no file path.
Ptr<Material> Material::inherit(const char* name, const char* path) {
    Ptr<Material> child = detail::MaterialRegistry::get().makeChild(Ptr<Material>::of(this), name,
                                                                    UGUID::generate(), "inherit");
    if (child && path) child->setFilePath(path);
    return child;
}

Ptr<Material> Material::clone(const char* name) {
    if (!editable_) {
        Log::error("Material::clone(): base material \"%s\" can't be cloned\n", name_.c_str());
        return {};
    }
    // The copy becomes a sibling: it gets this material's parent, not this material, and then the
    // same own values. Later changes here therefore don't reach it. The file path is not copied,
    // so save() on the copy needs setFilePath() first.
    Ptr<Material> copy = detail::MaterialRegistry::get().makeChild(parent_, name, UGUID::generate(), "clone");
    if (copy) *copy->own_ = *own_;
    return copy;
}

Ptr<Material> Material::getParent() const {
    return parent_;
}
const char* Material::getName() const {
    return name_.c_str();
}
UGUID Material::getGUID() const {
    return guid_;
}
int Material::isEditable() const {
    return editable_ ? 1 : 0;
}
void Material::setFilePath(const char* path, int) {
    filePath_ = path ? path : "";
}
const char* Material::getFilePath() const {
    return filePath_.c_str();
}

int Material::save() const {
    if (filePath_.empty()) {
        Log::error("Material::save(): \"%s\" has no file path\n", name_.c_str());
        return 0;
    }
    Ptr<Xml> xml = Xml::create();
    // The file is written only if the XML was built, so a refused base material doesn't touch the
    // file.
    return saveXml(xml) && xml->save(filePath_.c_str());
}

int Material::saveXml(const Ptr<Xml>& xml) const {
    if (!editable_) {
        Log::error("Material::saveXml(): base material \"%s\" has no file\n", name_.c_str());
        return 0;
    }
    return detail::writeMaterialXml(*this, xml);
}

// Lets through editable materials and bases with valuesWritable. The second kind still answers 0
// to isEditable() and is refused by saveXml() and clone(). The text in what is the name of the
// calling setter, for the log.
bool Material::checkEditable(const char* what) const {
    if (editable_ || definition_->valuesWritable) return true;
    Log::error("Material::%s(): base material \"%s\" is not editable\n", what, name_.c_str());
    return false;
}

int Material::getNumStates() const {
    return int(definition_->states.size());
}

const char* Material::getStateName(int num) const {
    if (inRange(definition_->states, num)) return definition_->states[size_t(num)].name.c_str();
    Log::error("Material::getStateName(): bad state number %d\n", num);
    return "";
}

// The index found here is also the key in own_->states. A null or unknown name gives -1, without a
// log line.
int Material::findState(const char* name) const {
    for (size_t i = 0; name && i < definition_->states.size(); ++i)
        if (definition_->states[i].name == name) return int(i);
    return -1;
}

int Material::setState(const char* name, int value) {
    const int num = findState(name);
    // An unknown name returns 0 silently, while a material that can't be edited is logged by
    // checkEditable().
    if (num < 0 || !checkEditable("setState")) return 0;
    const detail::StateDefinition& state = definition_->states[size_t(num)];
    // With choices = 3 the values 0, 1 and 2 are accepted; 3 is logged and the old value stays.
    if (value < 0 || value >= state.choices) {
        Log::error("Material::setState(): %d is no value of state \"%s\"\n", value, name);
        return 0;
    }
    assignOwn(own_->states, num, value);
    return 1;
}

int Material::getState(const char* name) const {
    const int num = findState(name);
    // -1 stands for an unknown name; setState() refuses negative values, so it can't be mistaken
    // for one set there.
    if (num < 0) return -1;
    const int* own = findOwn(this, [num](const MaterialOverrides& o) { return entry(o.states, num); });
    return own ? *own : definition_->states[size_t(num)].value;
}

int Material::getNumParameters() const {
    return int(definition_->parameters.size());
}

const char* Material::getParameterName(int num) const {
    if (inRange(definition_->parameters, num)) return definition_->parameters[size_t(num)].name.c_str();
    Log::error("Material::getParameterName(): bad parameter number %d\n", num);
    return "";
}

int Material::findParameter(const char* name) const {
    for (size_t i = 0; name && i < definition_->parameters.size(); ++i)
        if (definition_->parameters[i].name == name) return int(i);
    return -1;
}

int Material::getParameterType(int num) const {
    return inRange(definition_->parameters, num) ? definition_->parameters[size_t(num)].value.type : -1;
}

// The type is compared with that of the default in the definition. The setters store a value of
// the type they checked here, so a getter that passes the same check can read the matching field:
// values for numbers, text for strings.
bool Material::checkParameter(int num, int type, const char* what) const {
    if (!inRange(definition_->parameters, num)) {
        Log::error("Material::%s(): bad parameter number %d\n", what, num);
        return false;
    }
    if (definition_->parameters[size_t(num)].value.type != type) {
        Log::error("Material::%s(): parameter \"%s\" has another type\n", what,
                   definition_->parameters[size_t(num)].name.c_str());
        return false;
    }
    return true;
}

namespace {

// The reference points into an own value or into the definition. It is no snapshot: setting that
// parameter again changes what it refers to.
const detail::ParameterValue& parameterValue(const Material& m, int num) {
    const detail::ParameterValue* own =
        findOwn(&m, [num](const MaterialOverrides& o) { return entry(o.parameters, num); });
    return own ? *own : detail::MaterialRegistry::definition(m).parameters[size_t(num)].value;
}

}  // namespace

int Material::setParameterFloat(int num, float value) {
    if (!checkParameter(num, PARAMETER_FLOAT, "setParameterFloat") || !checkEditable("setParameterFloat"))
        return 0;
    // A single float travels in the x of one vector: 0.5 is stored as (0.5, 0, 0, 0) and
    // getParameterFloat() reads values[0].x.
    assignOwn(own_->parameters, num, detail::ParameterValue{PARAMETER_FLOAT, {Math::vec4(value, 0, 0, 0)}, ""});
    return 1;
}

float Material::getParameterFloat(int num) const {
    return checkParameter(num, PARAMETER_FLOAT, "getParameterFloat") ? parameterValue(*this, num).values[0].x
                                                                     : 0.0f;
}

int Material::setParameterFloat4(int num, const Math::vec4& value) {
    if (!checkParameter(num, PARAMETER_FLOAT4, "setParameterFloat4") || !checkEditable("setParameterFloat4"))
        return 0;
    assignOwn(own_->parameters, num, detail::ParameterValue{PARAMETER_FLOAT4, {value}, ""});
    return 1;
}

Math::vec4 Material::getParameterFloat4(int num) const {
    return checkParameter(num, PARAMETER_FLOAT4, "getParameterFloat4") ? parameterValue(*this, num).values[0]
                                                                       : Math::vec4();
}

int Material::setParameterArray(int num, const Vector<Math::vec4>& values) {
    if (!checkParameter(num, PARAMETER_ARRAY, "setParameterArray") || !checkEditable("setParameterArray"))
        return 0;
    assignOwn(own_->parameters, num, detail::ParameterValue{PARAMETER_ARRAY, values, ""});
    return 1;
}

int Material::getParameterArray(int num, Vector<Math::vec4>& values) const {
    if (!checkParameter(num, PARAMETER_ARRAY, "getParameterArray")) return 0;
    values = parameterValue(*this, num).values;
    return 1;
}

int Material::setParameter(int num, const char* text) {
    if (!checkParameter(num, PARAMETER_TEXT, "setParameter") || !checkEditable("setParameter")) return 0;
    // A null text is stored as an empty one. That is still an own value, so it hides the parent's
    // text.
    assignOwn(own_->parameters, num, detail::ParameterValue{PARAMETER_TEXT, {}, text ? text : ""});
    return 1;
}

const char* Material::getParameter(int num) const {
    // The pointer belongs to the stored string, so callers must copy the text if they need it
    // after the parameter is set again.
    return checkParameter(num, PARAMETER_TEXT, "getParameter") ? parameterValue(*this, num).text.c_str() : "";
}

int Material::getNumTextures() const {
    return int(definition_->textures.size());
}

bool Material::checkTexture(int num, const char* what) const {
    if (inRange(definition_->textures, num)) return true;
    Log::error("Material::%s(): bad texture number %d\n", what, num);
    return false;
}

const char* Material::getTextureName(int num) const {
    return checkTexture(num, "getTextureName") ? definition_->textures[size_t(num)].name.c_str() : "";
}

int Material::findTexture(const char* name) const {
    for (size_t i = 0; name && i < definition_->textures.size(); ++i)
        if (definition_->textures[i].name == name) return int(i);
    return -1;
}

namespace {

// Path and image are found together as one entry. Null means that no material on the chain has set
// this texture, and callers then use the path of the definition.
const detail::TextureValue* textureValue(const Material& m, int num) {
    return findOwn(&m, [num](const MaterialOverrides& o) { return entry(o.textures, num); });
}

}  // namespace

int Material::isTextureFile(int num) const {
    if (!checkTexture(num, "isTextureFile")) return 0;
    const detail::TextureValue* own = textureValue(*this, num);
    // An image set in memory takes precedence over a path, so the answer is 1 only with no image
    // and a path that isn't empty.
    return !(own && own->image) && *getTextureFilePath(num);
}

int Material::setTextureFilePath(int num, const char* path) {
    if (!checkTexture(num, "setTextureFilePath") || !checkEditable("setTextureFilePath")) return 0;
    detail::TextureValue& value = own_->textures[num];
    // A null or empty path puts the definition's default path into the own entry. The entry is not
    // removed, so the texture still doesn't follow the parent afterwards.
    std::string normalised = path && *path ? path : definition_->textures[size_t(num)].path;
    // Paths are kept with forward slashes: "a\b.png" becomes "a/b.png".
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    value.path = normalised;
    // Dropping the image lets the new path take effect, as isTextureFile() gives an image
    // precedence.
    value.image = nullptr;
    detail::lookChanged();
    return 1;
}

const char* Material::getTextureFilePath(int num) const {
    if (!checkTexture(num, "getTextureFilePath")) return "";
    const detail::TextureValue* own = textureValue(*this, num);
    return own ? own->path.c_str() : definition_->textures[size_t(num)].path.c_str();
}

int Material::setTextureImage(int num, const Ptr<Image>& image) {
    if (!checkTexture(num, "setTextureImage") || !checkEditable("setTextureImage")) return 0;
    detail::TextureValue& value = own_->textures[num];
    if (value.path.empty()) value.path = getTextureFilePath(num);
    value.image = image;
    detail::lookChanged();
    return 1;
}

Ptr<Image> Material::getTextureImage(int num) const {
    if (!checkTexture(num, "getTextureImage")) return {};
    const detail::TextureValue* own = textureValue(*this, num);
    // The nearest entry decides even if it has no image: a child with only a path set gets an
    // empty result although its parent holds an image.
    return own ? own->image : Ptr<Image>();
}

// An unset option is an empty optional, which is different from 0. A child set to 0 therefore
// overrides a parent's 1, while an unset child takes the parent's 1. The fallback is one table for
// all materials, not part of the definition. The option isn't range checked, so callers must pass
// a MaterialOption below NUM_OPTIONS.
int Material::getOption(int option) const {
    const int* own = findOwn(this, [option](const MaterialOverrides& o) {
        return o.options[option] ? &*o.options[option] : nullptr;
    });
    return own ? *own : detail::OPTION_DEFAULTS[option];
}

void Material::setOption(int option, int value, int lowest, int highest, const char* what) {
    if (!checkEditable(what)) return;
    // Values out of range are refused, not clamped: setOrder(2000000) is logged and the order
    // stays as it was. The switches accept exactly 0 and 1, so setTwoSided(2) is refused too.
    if (value < lowest || value > highest) {
        Log::error("Material::%s(): %d is out of range\n", what, value);
        return;
    }
    // An unset option equals no number, so setting even the default value stores it and stops it
    // from following the parent.
    if (own_->options[option] == value) return;
    own_->options[option] = value;
    detail::lookChanged();
}

void Material::setTwoSided(int enabled) {
    setOption(detail::OPTION_TWO_SIDED, enabled, 0, 1, "setTwoSided");
}
int Material::getTwoSided() const {
    return getOption(detail::OPTION_TWO_SIDED);
}
void Material::setCastShadow(int enabled) {
    setOption(detail::OPTION_CAST_SHADOW, enabled, 0, 1, "setCastShadow");
}
int Material::getCastShadow() const {
    return getOption(detail::OPTION_CAST_SHADOW);
}
void Material::setCastWorldShadow(int enabled) {
    setOption(detail::OPTION_CAST_WORLD_SHADOW, enabled, 0, 1, "setCastWorldShadow");
}
int Material::getCastWorldShadow() const {
    return getOption(detail::OPTION_CAST_WORLD_SHADOW);
}
void Material::setDepthMask(int enabled) {
    setOption(detail::OPTION_DEPTH_MASK, enabled, 0, 1, "setDepthMask");
}
int Material::getDepthMask() const {
    return getOption(detail::OPTION_DEPTH_MASK);
}
void Material::setDepthTest(int enabled) {
    setOption(detail::OPTION_DEPTH_TEST, enabled, 0, 1, "setDepthTest");
}
int Material::getDepthTest() const {
    return getOption(detail::OPTION_DEPTH_TEST);
}
void Material::setOrder(int order) {
    setOption(detail::OPTION_ORDER, order, -1000000, 1000000, "setOrder");
}
int Material::getOrder() const {
    return getOption(detail::OPTION_ORDER);
}
void Material::setTransparent(int transparency) {
    setOption(detail::OPTION_TRANSPARENT, transparency, TRANSPARENT_NONE, TRANSPARENT_BLEND,
              "setTransparent");
}
int Material::getTransparent() const {
    return getOption(detail::OPTION_TRANSPARENT);
}

void Material::setBlendFunc(int src, int dest) {
    // Checked here as well as in setOption(), so that a refused call logs one error and not one
    // for each factor.
    if (!checkEditable("setBlendFunc")) return;
    // Both factors are checked before either is stored. Otherwise a good src with a bad dest would
    // change half of the pair.
    if (src < BLEND_NONE || src > BLEND_ONE_MINUS_DEST_ALPHA || dest < BLEND_NONE ||
        dest > BLEND_ONE_MINUS_DEST_ALPHA) {
        Log::error("Material::setBlendFunc(): (%d, %d) is out of range\n", src, dest);
        return;
    }
    setOption(detail::OPTION_BLEND_SRC, src, BLEND_NONE, BLEND_ONE_MINUS_DEST_ALPHA, "setBlendFunc");
    setOption(detail::OPTION_BLEND_DEST, dest, BLEND_NONE, BLEND_ONE_MINUS_DEST_ALPHA, "setBlendFunc");
}
int Material::getBlendSrcFunc() const {
    return getOption(detail::OPTION_BLEND_SRC);
}
int Material::getBlendDestFunc() const {
    return getOption(detail::OPTION_BLEND_DEST);
}

}  // namespace Unigine
