#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Gui.h"
#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/RenderBackend.h"
#include "platform/engine/render/gl/GlPrograms.h"
#include "platform/engine/render/gl/GlTargets.h"

namespace Unigine {
namespace detail {

// Vertex and index buffers of one object's geometry, in the mesh layout or
// ObjectDynamic's.
struct GlMesh {
    const Node* node = nullptr;
    uint64_t revision = 0;
    bool dynamic = false;
    GLuint vertexArray = 0, vertices = 0, indices = 0;
    struct Surface {
        GLsizei first = 0, count = 0;
        GLint baseVertex = 0;
    };
    std::vector<Surface> surfaces;
    void release();
};

// Releases and forgets the GL objects kept for a node id that no longer names
// the node they were made for.
template <class Kept>
void evictGone(std::map<int, Kept>& kept) {
    const NodeRegistry& registry = NodeRegistry::get();
    for (auto it = kept.begin(); it != kept.end();) {
        if (registry.find(it->first) == it->second.node) {
            ++it;
            continue;
        }
        it->second.release();
        it = kept.erase(it);
    }
}

// Float vertex attributes 0, 1, ... of the sizes given, interleaved in the bound array buffer.
void interleavedFloatAttributes(std::initializer_list<int> sizes);

// The volumes a decal mesh's triangles paint, in the decal's space.
struct GlDecalVolume {
    const Node* node = nullptr;
    uint64_t revision = 0;
    GLuint vertexArray = 0, vertices = 0;
    GLsizei count = 0;
    void release();
};

// A texture as drawing binds it. An image of one value everywhere goes to GL
// as that one texel (oneTexel): a shader reads it at texel (0, 0) wherever it
// looks the image up (the bit of its unit in u_oneTexel). width and height are
// the image's; 0 for files.
struct GlTexture {
    GLuint name = 0;
    bool oneTexel = false;
    int width = 0, height = 0;
};

// Draws the scene of a view into its targets in the frame order: sky, opaque and
// alpha-tested surfaces by material order front to back, decals (surfaces with
// a decal material, then decal nodes projected onto what is drawn), water,
// blended surfaces back to front, edge lines, post materials, visualizer.
class GlScene {
public:
    ~GlScene();
    void draw(const RenderView& view, GlTargets& targets);
    // Visualizer lines over whatever the bound framebuffer holds.
    void drawVisualizer(const RenderView& view);
    // A screen material over color (width x height): fetch_buffers_post copies
    // source, post_stereo_horizontal puts source (left) and second (right) side
    // by side, the filters read the auxiliary and depth buffers of scene.
    bool drawScreenMaterial(const std::string& name, GLuint color, int width, int height, GLuint source,
                            const GlTargets& scene, GLuint second = 0);
    // Copies the frame (row 0 on top) into the host's output the right way up
    // for GL, so that the host presents it unchanged; the output stays bound for
    // drawing. A draw of a program of ours, which the driver keeps compiled on
    // disk from run to run, where a blit would be compiled anew in each process.
    void presentToHost(const GlTargets& frame, GLint output);
    // The buffers of the last scene drawn, for screen materials after it.
    const GlTargets& lastTargets() const { return last_; }
    void forgetTargets() { last_ = GlTargets(); }

    // What the GUI draws, over the bound framebuffer of width x height.
    void drawGui(Gui& gui, int width, int height);

    // The GL texture of a material texture (image, built-in or file); name 0 when none.
    GlTexture materialTexture(const Material& material, const char* name, bool imageOnly);
    void endDraw();
    GlProgram& program(const std::string& key);

private:
    struct Item;
    struct ImageTexture {
        GlTexture bound;
        uint64_t stamp = 0;  // the image's change stamp the texels were taken at
        GLenum internalFormat = 0;
        uint64_t lastDraw = 0;
    };
    GlMesh* meshOf(const Object& object);
    void collect(const RenderView& view, std::vector<Item>& items);
    void drawItem(const RenderView& view, const Item& item, bool edges);
    // What an item's program needs to know of the textures bound for it.
    struct BoundTextures {
        std::string defines;      // of the features they switch on
        GLint oneTexelUnits = 0;  // u_oneTexel
        GlTexture pbrTable;
    };
    // Binds the item's material textures.
    BoundTextures bindTextures(const Item& item);
    GlProgram& meshProgram(const std::string& defines);
    // The image's texture, kept between draws and filled again only when its pixels changed.
    GlTexture uploadImage(const Image& image);
    static void releaseImageTexture(ImageTexture& kept);
    void evictImageTextures();
    // A file below the data path or a built-in image, kept; white when unreadable.
    GLuint fileTexture(const std::string& path);
    // The textures object GUIs and texts draw with in place of their material's, for this draw.
    void drawObjectTextures(const RenderView& view);
    // The enabled decal nodes in the view, by material order, over the colour of targets.
    void drawProjectedDecals(const RenderView& view, const GlTargets& targets);
    GlDecalVolume* decalVolumeOf(const DecalMesh& decal);

    std::map<int, GlMesh> meshes_;
    std::map<int, GlDecalVolume> decalVolumes_;
    std::map<std::string, std::unique_ptr<GlProgram>> programs_;
    std::map<std::string, GLuint> fileTextures_;
    std::map<const Image*, ImageTexture> imageTextures_;  // freed after draws that don't use them
    uint64_t draws_ = 0;
    std::map<const Object*, GLuint> objectTextures_;  // GUIs and texts of this draw, freed after it
    GLuint emptyArray_ = 0;
    // The copy of the colour a screen filter reads, kept from frame to frame:
    // llvmpipe zero-fills each texture it makes.
    GlTexture filterInput_;
    GLenum filterInputFormat_ = 0;
    GLuint surfaceMasks_ = 0;  // the material masks decals of this draw test
    GlTargets last_;
    Math::mat4 projection_;
    Math::vec3 lightDirection_;
    Math::vec3 lightColor_;
    bool lit_ = false;
    Math::vec3 ambient_;
};

// The built-in image drawn where a texture is missing.
constexpr const char* WHITE_TEXTURE = "core/textures/common/white.dds";

// How many times image texels went up to GL in this process.
uint64_t glImageUploads();

// The camera's GL projection for our targets: y flipped so row 0 is the top of
// the view, reversed depth (1 at the near plane, 0 at infinity) for glClipControl 0..1.
Math::mat4 targetProjection(const Math::mat4& projection);
// A matrix from a material's array parameter of four rows (identity when absent).
Math::mat4 rowsMatrix(const Material& material, const char* name);
// "material_mask" as written ("0x%08x", decimal also read); all bits when absent.
GLuint materialMask(const Material& material);
Math::vec4 parameterFloat4(const Material& material, const char* name, const Math::vec4& otherwise);
// The node lies in one of the subtrees, or there are none.
bool insideSubtrees(const Node& node, const std::vector<const Node*>& subtrees);

}  // namespace detail
}  // namespace Unigine
