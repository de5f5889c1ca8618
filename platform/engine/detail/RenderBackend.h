#pragma once

#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Node.h"
#include "platform/engine/Textures.h"

namespace Unigine {
namespace detail {

// What one render draws: the camera, the size and which parts of the frame.
struct RenderView {
    Math::mat4 projection;
    Math::dmat4 modelview;  // world to camera
    int width = 0;
    int height = 0;
    bool hdr = false;
    bool idRender = false;  // image renders with skip -1: ids only, no sky
    bool sky = true;
    bool postMaterials = false;
    bool visualizer = false;
    bool gui = false;                    // the main GUI over the frame
    bool overlayOnly = false;            // the visualizer over what the target holds
    bool noScene = false;                // nothing to view: a cleared frame
    std::vector<const Node*> subtrees;   // only these subtrees when not empty
    std::vector<std::string> postNames;  // screen materials after the scene
};

// The colour, depth and normal textures of the last scene a viewport drew.
struct SceneTargets {
    Ptr<Texture> color, depth, normal;
};

// A drawing backend: OpenGL or the null one, which draws nothing and reads back
// cleared pixels. GL names live in the textures and buffers it made.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;

    // The view into an RGBA8 image of its size, row 0 on top.
    virtual bool renderImage(const RenderView& view, Image& image) = 0;
    // The view into a colour texture (and its targets when asked for them).
    virtual bool renderTexture(const RenderView& view, Texture& color, SceneTargets* targets) = 0;
    // The app's frame into the back buffer, and its read-back.
    virtual bool renderFrame(const RenderView& view) = 0;
    virtual bool readFrame(Image& image) = 0;

    virtual bool createTexture(Texture& texture) = 0;
    virtual bool readTexture(const Texture& texture, Image& image) = 0;
    // The buffer's elements (getNumElements() of getElementSize() bytes at data) into its GL storage.
    virtual bool createBuffer(StructuredBuffer& buffer, const void* data) = 0;
    // Dispatches a compute material into the target's outputs.
    virtual bool dispatch(const Material& material, const TextureRender& target, int x, int y, int z) = 0;
    // A screen material over the colour texture 0 of the enabled target (or the frame).
    virtual bool renderScreenMaterial(const Material& material, TextureRender* target) = 0;
};

// The backend in use: OpenGL unless "-video_app null" or EGL is missing (said once).
RenderBackend& renderBackend();
// A host context to draw with instead of our own surfaceless one.
bool adoptHostContext(void* display, void* context, void* surface, int flags);
void releaseHostContext();
// Frees GL names of objects going away (no-op without a GL context).
void releaseGLTexture(unsigned name);
void releaseGLBuffer(unsigned name);

// The material's base (itself for a base).
const Material& baseOf(const Material& material);

}  // namespace detail
}  // namespace Unigine
