/*
 * Describes what to draw and leaves the drawing to the render backend. The drawing methods check
 * their arguments, fill a RenderView with matrices, size and switches, and pass it on for an
 * image, a texture or the window. An empty subtree list stands for the whole scene. Viewport adds
 * callbacks, which it owns, around its draws. RenderState keeps one shared current viewport and
 * texture set plus a stack of saved copies, while the presets and the shadow distance live in the
 * shared render settings.
 */
#include "platform/engine/Render.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/engine/App.h"
#include "platform/engine/detail/EngineFrame.h"
#include "platform/engine/detail/EngineThread.h"
#include "platform/engine/detail/RenderBackend.h"
#include "platform/engine/detail/RenderSettings.h"

namespace Unigine {

namespace {

constexpr int MAX_IMAGE_SIZE = 16384;

bool checkSize(int width, int height, const char* what) {
    if (width > 0 && height > 0 && width <= MAX_IMAGE_SIZE && height <= MAX_IMAGE_SIZE) return true;
    Log::error("Render::%s(): bad size %dx%d", what, width, height);
    return false;
}

// Works for any two handles that convert to bool; the caller's name goes into the log line.
template <class A, class B>
bool checkArguments(const A& a, const B& b, const char* what) {
    if (a && b) return true;
    Log::error("Render::%s(): no camera, image or node", what);
    return false;
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream stream(list);
    for (std::string name; std::getline(stream, name, ',');) {
        // Trims blanks at both ends. A name of blanks only is emptied here, the next erase then
        // starts at npos + 1, which is 0, and the name is dropped: "a, b,," gives "a" and "b".
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

detail::RenderView imageView(const Camera& camera, int width, int height, int hdr, int skip) {
    detail::RenderView view;
    view.projection = camera.getProjection();
    view.modelview = camera.getModelview();
    view.width = width;
    view.height = height;
    view.hdr = hdr != 0;
    // A skip value of -1 selects the ID render, which is drawn without sky; other values leave an
    // ordinary render.
    view.idRender = skip == -1;
    view.sky = !view.idRender;
    return view;
}

// Camera orientation per cube face: forward and the image's downward axis, so
// that the faces read back as Image::getCube samples them.
struct CubeFace {
    Math::dvec3 forward, down;
};
// The index is the face number used by getPixels in renderImageCube, in the order +x, -x, +y, -y,
// +z, -z.
const CubeFace CUBE_FACES[6] = {{{1, 0, 0}, {0, -1, 0}},  {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                                {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}},  {{0, 0, -1}, {0, -1, 0}}};

void flipRows(Image& image) {
    const size_t row = size_t(image.getWidth()) * size_t(image.getPixelSize());
    std::vector<uint8_t> swap(row);
    uint8_t* pixels = image.getPixels();
    // The two rows meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (int top = 0, bottom = image.getHeight() - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), pixels + top * row, row);
        std::memcpy(pixels + top * row, pixels + bottom * row, row);
        std::memcpy(pixels + bottom * row, swap.data(), row);
    }
}

// Near and far planes of a GL perspective matrix (defaults for other kinds).
void clipPlanes(const Math::mat4& projection, float& znear, float& zfar) {
    znear = 0.1f;
    zfar = 10000.0f;
    // A perspective matrix of this form has -1 here, which copies the negated camera z into w.
    if (projection.m32 != -1.0f) return;
    const float a = projection.m22, b = projection.m23;
    // For planes 1 and 3 the matrix holds a = -2 and b = -3, so near is -3 / -3 = 1 and far is -3
    // / -1 = 3. With a very distant far plane a rounds to -1 in float, and the default is kept
    // instead of dividing by zero.
    if (a - 1.0f != 0.0f) znear = b / (a - 1.0f);
    if (a + 1.0f != 0.0f) zfar = b / (a + 1.0f);
}

}  // namespace

Render* Render::get() {
    static Render render;
    return &render;
}

const char* Render::getBackendName() const {
    return detail::renderBackend().name();
}

int Render::renderImage2D(const Ptr<Camera>& camera, const Ptr<Image>& image, int width, int height, int hdr,
                          int skip) {
    detail::checkEngineThread("Render::renderImage2D()");
    if (!checkArguments(camera, image, "renderImage2D") || !checkSize(width, height, "renderImage2D"))
        return 0;
    return detail::renderBackend().renderImage(imageView(*camera, width, height, hdr, skip), *image) ? 1 : 0;
}

int Render::renderNodeImage2D(const Ptr<Camera>& camera, const Ptr<Node>& node, const Ptr<Image>& image,
                              int width, int height, int hdr, int skip, int, int) {
    detail::checkEngineThread("Render::renderNodeImage2D()");
    // Two calls cover the three handles, as the helper takes a pair.
    if (!checkArguments(camera, image, "renderNodeImage2D") ||
        !checkArguments(node, image, "renderNodeImage2D") || !checkSize(width, height, "renderNodeImage2D"))
        return 0;
    detail::RenderView view = imageView(*camera, width, height, hdr, skip);
    // The view holds a plain pointer, which the caller's handle keeps valid through the
    // synchronous call below.
    view.subtrees.push_back(node.get());
    view.sky = false;
    return detail::renderBackend().renderImage(view, *image) ? 1 : 0;
}

int Render::renderImageCube(const Ptr<Camera>& camera, const Ptr<Image>& image, int size, int hdr, int local,
                            int skip) {
    detail::checkEngineThread("Render::renderImageCube()");
    if (!checkArguments(camera, image, "renderImageCube") || !checkSize(size, size, "renderImageCube"))
        return 0;
    float znear, zfar;
    // Only the clip planes of the camera's projection are used; its field of view gives way to 90
    // degrees, so that six square faces close the cube.
    clipPlanes(camera->getProjection(), znear, zfar);
    const Math::dvec3 eye = camera->getPosition();
    // Camera-to-world rotation of the camera, used for local faces.
    Math::dmat4 turn = Math::inverse(camera->getModelview());
    // The matrix turns directions, so the eye's position must not be added to them.
    turn.setTranslate(Math::dvec3(0, 0, 0));
    Ptr<Image> cube = Image::create();
    cube->createCube(size, Image::FORMAT_RGBA8);
    Ptr<Image> face = Image::create();
    for (int f = 0; f < 6; ++f) {
        Math::dvec3 forward = CUBE_FACES[f].forward, down = CUBE_FACES[f].down;
        // Local faces follow the camera's orientation; otherwise they stay aligned with the world
        // axes.
        if (local) {
            forward = turn * forward;
            down = turn * down;
        }
        detail::RenderView view;
        view.projection = Math::perspective(90.0f, 1.0f, znear, zfar);
        // Down is passed as the up vector, which turns the picture by half a circle. The row flip
        // below sets it upright again, leaving left and right mirrored, as cube faces are stored.
        view.modelview = Math::lookAt(eye, eye + forward, down);
        view.width = view.height = size;
        view.hdr = hdr != 0;
        view.idRender = skip == -1;
        view.sky = false;
        if (!detail::renderBackend().renderImage(view, *face)) return 0;
        flipRows(*face);
        std::memcpy(cube->getPixels(f), face->getPixels(), cube->getFaceSize());
    }
    // The caller's image is touched only here, so a face that fails to render leaves it as it was.
    return image->copy(cube);
}

int Render::compressImage(const Ptr<Image>& image, int quality, int format, int mipmaps) {
    // The namespace is spelled out because the member of the same name hides the free function.
    return Unigine::compressImage(image, quality, format, mipmaps);
}

void EnvironmentPreset::setColor(const Math::vec4& color) {
    // A preset holds only its number; the values sit in the shared settings, where the array index
    // num_ picks its entry.
    detail::renderSettings().presetColor[num_] = color;
}

Math::vec4 EnvironmentPreset::getColor() const {
    return detail::renderSettings().presetColor[num_];
}

void EnvironmentPreset::setIntensity(float intensity) {
    detail::renderSettings().presetIntensity[num_] = intensity;
}

float EnvironmentPreset::getIntensity() const {
    return detail::renderSettings().presetIntensity[num_];
}

void Render::setShadowDistance(float distance) {
    detail::renderSettings().shadowDistance = distance;
}

float Render::getShadowDistance() const {
    return detail::renderSettings().shadowDistance;
}

// There are two presets. A bad number is logged and answered with preset 0, so callers get a
// usable pointer in every case.
EnvironmentPreset* Render::getEnvironmentPreset(int num) {
    if (num < 0 || num > 1) {
        Log::error("Render::getEnvironmentPreset(): bad preset %d", num);
        num = 0;
    }
    return &presets_[num];
}

int Render::renderScreenMaterial(const char* name) {
    const Ptr<Material> material = Materials::get()->findMaterial(name ? name : "");
    if (!material) {
        Log::error("Render::renderScreenMaterial(): no material \"%s\"", name ? name : "");
        return 0;
    }
    // The enabled target may be null, and the backend receives it as it is.
    return detail::renderBackend().renderScreenMaterial(*material, TextureRender::getEnabled()) ? 1 : 0;
}

void Render::finishScreen(int) {
    TextureRender* target = TextureRender::getEnabled();
    // Without an enabled target that has a first colour texture there is nothing to finish, and
    // the call returns silently.
    if (!target || !target->getColorTexture(0)) return;
    detail::RenderView view;
    view.width = target->getWidth();
    view.height = target->getHeight();
    view.visualizer = true;
    view.gui = true;
    view.sky = false;
    // Only the overlays, the visualizer and the GUI, are asked for on top of what the texture
    // already holds.
    view.overlayOnly = true;
    // Without a player the view keeps its default matrices, and the overlays are still requested.
    if (const Ptr<Player> player = Game::get()->getPlayer()) {
        const Ptr<Camera> camera = player->getCamera();
        view.projection = camera->getProjection();
        view.modelview = camera->getModelview();
    }
    detail::renderBackend().renderTexture(view, *target->getColorTexture(0), nullptr);
}

namespace {

struct ViewportRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// Copied as a whole by saveState. The texture handles are counted, so a saved state keeps its
// textures alive until it is restored or they are destroyed explicitly.
struct DrawState {
    ViewportRect viewport;
    Ptr<Texture> textures[RenderState::MAX_TEXTURES];
};
struct StateStack {
    DrawState current;
    std::vector<DrawState> saved;
};
// Created on first use and shared by all RenderState calls.
StateStack& stateStack() {
    static StateStack stack;
    return stack;
}

}  // namespace

void RenderState::saveState() {
    // The current state stays in force after saving; each save needs one restoreState to take it
    // off the stack again.
    stateStack().saved.push_back(stateStack().current);
}

void RenderState::restoreState() {
    StateStack& stack = stateStack();
    if (stack.saved.empty()) {
        Log::error("RenderState::restoreState(): nothing saved");
        return;
    }
    stack.current = stack.saved.back();
    stack.saved.pop_back();
}

void RenderState::clearStates() {
    // Resets the current state only; saved states remain and can still be restored.
    stateStack().current = DrawState();
}

void RenderState::setViewport(int x, int y, int width, int height) {
    // A size of zero is accepted and is also the value after clearStates.
    if (width < 0 || height < 0) {
        Log::error("RenderState::setViewport(): bad size %dx%d", width, height);
        return;
    }
    stateStack().current.viewport = {x, y, width, height};
}

int RenderState::getViewportWidth() {
    return stateStack().current.viewport.width;
}

int RenderState::getViewportHeight() {
    return stateStack().current.viewport.height;
}

void RenderState::setTexture(int, int unit, const Ptr<Texture>& texture) {
    if (unit < 0 || unit >= MAX_TEXTURES) {
        Log::error("RenderState::setTexture(): bad unit %d", unit);
        return;
    }
    // An empty handle unbinds the unit.
    stateStack().current.textures[unit] = texture;
}

Ptr<Texture> RenderState::getTexture(int unit) {
    return unit >= 0 && unit < MAX_TEXTURES ? stateStack().current.textures[unit] : Ptr<Texture>();
}

Ptr<Viewport> Viewport::create() {
    return Ptr<Viewport>::adopt(new Viewport);
}

// The viewport owns its callbacks, so each one must come from new and be added only once.
Viewport::~Viewport() {
    for (auto& list : callbacks_)
        for (CallbackBase* callback : list) delete callback;
}

int Viewport::addCallback(int callback, CallbackBase* function) {
    if (callback < 0 || callback >= NUM_CALLBACKS || !function) {
        Log::error("Viewport::addCallback(): bad callback %d", callback);
        // Ownership passes to the viewport even when the call fails, so the caller must not use or
        // delete the callback afterwards. Deleting null does nothing.
        delete function;
        return 0;
    }
    callbacks_[callback].push_back(function);
    return 1;
}

// Common path of the texture draws; an empty subtree list draws the whole scene. The thread,
// camera and texture are checked before any callback runs.
int Viewport::render(const Ptr<Camera>& camera, const std::vector<const Node*>& subtrees, Texture& texture) {
    detail::checkEngineThread("Viewport::render()");
    if (!camera) {
        Log::error("Viewport: no camera");
        return 0;
    }
    // A depth-stencil texture cannot take the colour result.
    if (texture.getWidth() == 0 || texture.getFormat() == Texture::FORMAT_D24S8) {
        Log::error("Viewport: the texture is empty or not a colour texture");
        return 0;
    }
    detail::RenderView view;
    view.projection = camera->getProjection();
    view.modelview = camera->getModelview();
    view.width = texture.getWidth();
    view.height = texture.getHeight();
    view.subtrees = subtrees;
    // The sky belongs to the whole scene, so it is left out when only chosen nodes are drawn, even
    // without the skip flag.
    view.sky = !(skipFlags_ & SKIP_SKY) && subtrees.empty();
    view.postMaterials = !(skipFlags_ & SKIP_POSTEFFECTS);
    view.visualizer = !(skipFlags_ & SKIP_VISUALIZER);
    Renderer renderer;
    // At this point the renderer has no textures yet; callbacks that need colour, depth or normals
    // belong to the later stages.
    for (CallbackBase* callback : callbacks_[CALLBACK_BEGIN]) callback->run(&renderer);
    detail::SceneTargets targets;
    const bool drawn = detail::renderBackend().renderTexture(view, texture, &targets);
    // Hands the textures reported by the backend to the remaining callbacks. These run even after
    // a failed draw, so each begin call is matched by an end call.
    renderer.set(targets.color, targets.depth, targets.normal);
    for (CallbackBase* callback : callbacks_[CALLBACK_BEGIN_SCREEN]) callback->run(&renderer);
    for (CallbackBase* callback : callbacks_[CALLBACK_END]) callback->run(&renderer);
    return drawn ? 1 : 0;
}

int Viewport::renderNodes(const Ptr<Camera>& camera, const Vector<Ptr<Node>>& nodes) {
    TextureRender* target = TextureRender::getEnabled();
    if (!target || !target->getColorTexture(0)) {
        Log::error("Viewport::renderNodes(): no enabled render target with a colour texture");
        return 0;
    }
    std::vector<const Node*> subtrees;
    for (const Ptr<Node>& node : nodes)
        if (node) subtrees.push_back(node.get());
    // Drawing no nodes counts as success. Passing the empty list on would draw the whole scene
    // instead.
    if (subtrees.empty()) return 1;
    return render(camera, subtrees, *target->getColorTexture(0));
}

int Viewport::renderNodeTexture2D(const Ptr<Camera>& camera, const Ptr<Node>& node,
                                  const Ptr<Texture>& texture) {
    if (!node || !texture) {
        Log::error("Viewport::renderNodeTexture2D(): no node or texture");
        return 0;
    }
    return render(camera, {node.get()}, *texture);
}

int Viewport::renderTexture2D(const Ptr<Camera>& camera, const Ptr<Texture>& texture) {
    if (!texture) {
        Log::error("Viewport::renderTexture2D(): no texture");
        return 0;
    }
    return render(camera, {}, *texture);
}

int Viewport::renderStereo(const Ptr<Camera>& left, const Ptr<Camera>& right, const char* postMaterial) {
    // Each eye into its own texture is what post_stereo_separate makes of a pair;
    // post_stereo_horizontal composes a drawn pair on screen (Render::renderScreenMaterial).
    if (!postMaterial || std::strcmp(postMaterial, "post_stereo_separate") != 0) {
        Log::error(
            "Viewport::renderStereo(): post material \"%s\" does not keep the eyes apart "
            "(post_stereo_separate does)",
            postMaterial ? postMaterial : "");
        return 0;
    }
    TextureRender* target = TextureRender::getEnabled();
    if (!target || !target->getColorTexture(0) || !target->getColorTexture(1)) {
        Log::error("Viewport::renderStereo(): the enabled target needs colour textures 0 and 1");
        return 0;
    }
    // The right eye is drawn only if the left one succeeded, and the callbacks run once per eye.
    return render(left, {}, *target->getColorTexture(0)) && render(right, {}, *target->getColorTexture(1));
}

namespace detail {

void renderFrame() {
    Render& render = *Render::get();
    // With the main viewport switched off the whole frame is skipped, its GUI and visualizer
    // included.
    if (!render.isMainViewportEnabled()) return;
    App* app = App::get();
    RenderView view;
    view.width = app->getWidth();
    view.height = app->getHeight();
    view.postMaterials = true;
    view.postNames = splitNames(render.getPostMaterials());
    view.visualizer = Visualizer::get()->isEnabled() != 0;
    view.gui = true;
    if (const Ptr<Player> player = Game::get()->getPlayer()) {
        const Ptr<Camera> camera = player->getCamera();
        view.projection = camera->getProjection();
        view.modelview = camera->getModelview();
        // The player's post materials follow the renderer's.
        const std::vector<std::string> own = splitNames(player->getPostMaterials());
        // The renderer's names come first and the player's are appended, with repeats kept.
        view.postNames.insert(view.postNames.end(), own.begin(), own.end());
    } else {
        // Without a player there is no camera, so the scene is marked absent while the frame with
        // its GUI is still requested.
        view.noScene = true;
    }
    renderBackend().renderFrame(view);
}

// Climbs from an editable material to the first ancestor that is not editable or has no parent; a
// material that is not editable is its own base. The result refers to an existing material and
// lasts only as long as that one does.
const Material& baseOf(const Material& material) {
    const Material* m = &material;
    while (m->isEditable() && m->getParent()) m = m->getParent().get();
    return *m;
}

}  // namespace detail
}  // namespace Unigine
