#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/Image.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Xml.h"

namespace Unigine {

namespace detail {
struct MaterialDefinition;
struct MaterialOverrides;
class MaterialRegistry;
}  // namespace detail

// A built-in base material (not editable) or a child that overrides some of
// its parent's states, parameters, textures and options and inherits the rest.
// Writes to a base, of the wrong type or out of range are logged and ignored.
class Material : public detail::SelfHandle {
public:
    enum ParameterType { PARAMETER_FLOAT = 0, PARAMETER_FLOAT4 = 1, PARAMETER_ARRAY = 2, PARAMETER_TEXT = 3 };
    enum Transparency { TRANSPARENT_NONE = 0, TRANSPARENT_ALPHA_TEST = 1, TRANSPARENT_BLEND = 2 };
    // Blend factors: none, zero, src colour, one, 1 - src colour, src alpha,
    // 1 - src alpha, dest colour, 1 - dest colour, dest alpha, 1 - dest alpha.
    enum {
        BLEND_NONE = 0,
        BLEND_ZERO,
        BLEND_SRC_COLOR,
        BLEND_ONE,
        BLEND_ONE_MINUS_SRC_COLOR,
        BLEND_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA,
        BLEND_DEST_COLOR,
        BLEND_ONE_MINUS_DEST_COLOR,
        BLEND_DEST_ALPHA,
        BLEND_ONE_MINUS_DEST_ALPHA
    };

    ~Material();

    // A new registered child; empty (logged) when the name is empty or taken.
    Ptr<Material> inherit(const char* name, const char* path = nullptr);
    // A new registered sibling with this material's own values and a new GUID.
    Ptr<Material> clone(const char* name);
    Ptr<Material> getParent() const;
    const char* getName() const;
    UGUID getGUID() const;
    int isEditable() const;
    int isBase() const { return !isEditable(); }
    void setFilePath(const char* path, int flags = 0);
    const char* getFilePath() const;
    // Writes the ".mat" file at the file path; 0 without one.
    int save() const;
    // Fills xml as a "material" element (own values only); 0 for a base.
    int saveXml(const Ptr<Xml>& xml) const;

    int getNumStates() const;
    const char* getStateName(int num) const;
    int findState(const char* name) const;
    int setState(const char* name, int value);
    // -1 when the material has no such state.
    int getState(const char* name) const;

    int getNumParameters() const;
    const char* getParameterName(int num) const;
    int findParameter(const char* name) const;
    int getParameterType(int num) const;
    int setParameterFloat(int num, float value);
    float getParameterFloat(int num) const;
    int setParameterFloat4(int num, const Math::vec4& value);
    Math::vec4 getParameterFloat4(int num) const;
    int setParameterArray(int num, const Vector<Math::vec4>& values);
    int getParameterArray(int num, Vector<Math::vec4>& values) const;
    int setParameter(int num, const char* text);
    const char* getParameter(int num) const;

    int getNumTextures() const;
    const char* getTextureName(int num) const;
    int findTexture(const char* name) const;
    // 1 when the texture is read from a file (a path and no image).
    int isTextureFile(int num) const;
    // "" sets the texture's default file.
    int setTextureFilePath(int num, const char* path);
    const char* getTextureFilePath(int num) const;
    // An image wins over the file path.
    int setTextureImage(int num, const Ptr<Image>& image);
    Ptr<Image> getTextureImage(int num) const;

    void setTwoSided(int enabled);
    int getTwoSided() const;
    void setCastShadow(int enabled);
    int getCastShadow() const;
    void setCastWorldShadow(int enabled);
    int getCastWorldShadow() const;
    void setDepthMask(int enabled);
    int getDepthMask() const;
    void setDepthTest(int enabled);
    int getDepthTest() const;
    void setOrder(int order);
    int getOrder() const;
    void setTransparent(int transparency);
    int getTransparent() const;
    void setBlendFunc(int src, int dest);
    int getBlendSrcFunc() const;
    int getBlendDestFunc() const;

    // Dispatches this compute material into the enabled TextureRender (groups in x, y, z).
    int renderCompute(int groupsX, int groupsY, int groupsZ) const;

private:
    friend class detail::MaterialRegistry;
    Material();
    bool checkEditable(const char* what) const;
    bool checkParameter(int num, int type, const char* what) const;
    bool checkTexture(int num, const char* what) const;
    int getOption(int option) const;
    void setOption(int option, int value, int lowest, int highest, const char* what);

    const detail::MaterialDefinition* definition_ = nullptr;
    std::unique_ptr<detail::MaterialOverrides> own_;
    Ptr<Material> parent_;
    std::string name_;
    UGUID guid_;
    std::string filePath_;
    bool editable_ = true;
};

// The registry of materials; names and GUIDs are unique, base materials stay.
class Materials {
public:
    static Materials* get();

    Ptr<Material> findMaterial(const char* name) const;
    Ptr<Material> findMaterialByGUID(const UGUID& guid) const;
    // Reads a ".mat" file; a GUID already known gives the registered material.
    Ptr<Material> loadMaterial(const char* path);
    // 1 when removed; 0 for an unknown GUID or a base. Children move to its
    // parent, keeping the values they inherited from it.
    int removeMaterial(const UGUID& guid, int flags = 0);
    int getNumMaterials() const;
    Ptr<Material> getMaterial(int num) const;

private:
    Materials() = default;
};

}  // namespace Unigine
