#pragma once

#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/Image.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Node.h"
#include "platform/engine/Players.h"
#include "platform/engine/Textures.h"

namespace Unigine {

// Debug drawing queued for the current frame; the end of the frame empties it.
class Visualizer {
public:
    static Visualizer* get();

    void setEnabled(int enabled) { enabled_ = enabled != 0; }
    int isEnabled() const { return enabled_ ? 1 : 0; }
    // Screen coordinates 0..1, y down.
    void renderLine2D(const Math::vec3& p0, const Math::vec3& p1, const Math::vec4& color);
    void renderLine3D(const Math::dvec3& p0, const Math::dvec3& p1, const Math::vec4& color);
    void renderSphere(float radius, const Math::dmat4& transform, const Math::vec4& color);
    void renderBoundBox(const Math::BoundBox& box, const Math::dmat4& transform, const Math::vec4& color);
    void renderMessage3D(const Math::dvec3& position, const Math::vec3& offset, const char* text,
                         const Math::vec4& color, int outline = 0);

    struct Item {
        enum Kind { LINE_2D, LINE_3D, SPHERE, BOUND_BOX, MESSAGE_3D } kind;
        Math::dvec3 p0, p1;
        Math::dmat4 transform;
        Math::vec4 color;
        std::string text;
    };
    // What was queued this frame (nothing while disabled).
    const std::vector<Item>& getQueue() const { return queue_; }
    void clear() { queue_.clear(); }

private:
    Visualizer() = default;
    void queue(Item item);
    bool enabled_ = false;
    std::vector<Item> queue_;
};

// Ambient light of the world: preset 0 gives the colour, preset 1 the intensity.
// Kept with the world's render settings.
class EnvironmentPreset {
public:
    explicit EnvironmentPreset(int num) : num_(num) {}
    void setColor(const Math::vec4& color);
    Math::vec4 getColor() const;
    void setIntensity(float intensity);
    float getIntensity() const;

private:
    int num_;
};

// The textures of the scene a viewport callback is called in.
class Renderer {
public:
    Ptr<Texture> getTextureColor() const { return color_; }
    Ptr<Texture> getTextureDepth() const { return depth_; }
    Ptr<Texture> getTextureNormal() const { return normal_; }
    void set(const Ptr<Texture>& color, const Ptr<Texture>& depth, const Ptr<Texture>& normal) {
        color_ = color;
        depth_ = depth;
        normal_ = normal;
    }

private:
    Ptr<Texture> color_, depth_, normal_;
};

// Draw-state stack and the viewport rectangle Viewport::renderNodes draws into.
class RenderState {
public:
    enum { BIND_VERTEX = 0, BIND_GEOMETRY = 1, BIND_FRAGMENT = 2, BIND_COMPUTE = 3, MAX_TEXTURES = 16 };
    static void saveState();
    static void restoreState();
    static void clearStates();
    static void setViewport(int x, int y, int width, int height);
    static int getViewportWidth();
    static int getViewportHeight();
    static void setTexture(int bind, int unit, const Ptr<Texture>& texture);
    static Ptr<Texture> getTexture(int unit);
};

// A view drawn on request into a texture or the enabled TextureRender.
class Viewport : public detail::SelfHandle {
public:
    // Skip flags: post materials, shadows, visualizer and GUI, sky.
    enum { SKIP_POSTEFFECTS = 1, SKIP_SHADOWS = 2, SKIP_VISUALIZER = 4, SKIP_SKY = 8 };
    enum { CALLBACK_BEGIN = 0, CALLBACK_BEGIN_SCREEN = 1, CALLBACK_END = 2, NUM_CALLBACKS = 3 };

    static Ptr<Viewport> create();
    ~Viewport();

    void setSkipFlags(int flags) { skipFlags_ = flags; }
    int getSkipFlags() const { return skipFlags_; }
    // 1 keeps the colour, depth and normal buffers for the callbacks.
    void setMode(int mode) { mode_ = mode; }
    int getMode() const { return mode_; }
    // Owns the callback, run with the Renderer as its argument.
    int addCallback(int callback, CallbackBase* function);
    void setEnvironmentTexturePath(const char* path) { environmentPath_ = path ? path : ""; }
    const char* getEnvironmentTexturePath() const { return environmentPath_.c_str(); }

    // The nodes' subtrees at the RenderState viewport size into the enabled target.
    int renderNodes(const Ptr<Camera>& camera, const Vector<Ptr<Node>>& nodes);
    int renderNodeTexture2D(const Ptr<Camera>& camera, const Ptr<Node>& node, const Ptr<Texture>& texture);
    int renderTexture2D(const Ptr<Camera>& camera, const Ptr<Texture>& texture);
    // The two eyes into colour textures 0 and 1 of the enabled target; the post
    // material must be "post_stereo_separate".
    int renderStereo(const Ptr<Camera>& left, const Ptr<Camera>& right, const char* postMaterial);

private:
    Viewport() = default;
    int render(const Ptr<Camera>& camera, const std::vector<const Node*>& subtrees, Texture& texture);

    int skipFlags_ = 0;
    int mode_ = 0;
    std::string environmentPath_;
    std::vector<CallbackBase*> callbacks_[NUM_CALLBACKS];
};

// Image renders of the world, the main view's settings and screen materials.
class Render {
public:
    static Render* get();

    // The world through the camera into a new RGBA8 image of w x h; skip -1 is
    // the id render (ids of id-mode surfaces, others black, no sky, cleared to 0).
    int renderImage2D(const Ptr<Camera>& camera, const Ptr<Image>& image, int width, int height, int hdr = 0,
                      int skip = 0);
    // Six 90-degree faces (+x, -x, +y, -y, +z, -z; turned with the camera when
    // local), no sky and cleared to 0, so alpha 255 marks geometry.
    int renderImageCube(const Ptr<Camera>& camera, const Ptr<Image>& image, int size, int hdr = 0,
                        int local = 0, int skip = 0);
    // Only the node's subtree.
    int renderNodeImage2D(const Ptr<Camera>& camera, const Ptr<Node>& node, const Ptr<Image>& image,
                          int width, int height, int hdr = 0, int skip = 0, int light = 1,
                          int environment = 1);
    int compressImage(const Ptr<Image>& image, int quality, int format, int mipmaps = -1);

    // Comma-separated screen materials drawn after the scene of the main view.
    void setPostMaterials(const char* names) { postMaterials_ = names ? names : ""; }
    const char* getPostMaterials() const { return postMaterials_.c_str(); }
    void setShadowDistance(float distance);
    float getShadowDistance() const;
    // Presets 0 and 1; others are logged and give preset 0.
    EnvironmentPreset* getEnvironmentPreset(int num);
    void setMainViewportEnabled(int enabled) { mainViewport_ = enabled != 0; }
    int isMainViewportEnabled() const { return mainViewport_ ? 1 : 0; }
    // Draws the screen material over the enabled target's colour texture 0, or
    // the app's frame without one; the materials read RenderState texture units
    // 0 and 1 (the eyes of the stereo materials, the source of fetch_buffers_post).
    int renderScreenMaterial(const char* name);
    // Queued visualizer lines over the enabled target.
    void finishScreen(int flags = 0);
    // "opengl" or "null".
    const char* getBackendName() const;

private:
    Render() = default;
    std::string postMaterials_;
    EnvironmentPreset presets_[2] = {EnvironmentPreset(0), EnvironmentPreset(1)};
    bool mainViewport_ = true;
};

}  // namespace Unigine
