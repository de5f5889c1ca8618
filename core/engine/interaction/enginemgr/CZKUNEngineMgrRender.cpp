/*
 * Draws the current view into an image, draws chosen nodes into a caller's texture, and draws a
 * side-by-side stereo frame. The image and texture renders first ask CanDraw and fail on a backend
 * that draws nothing. The texture render works in two stages: RenderCameraToTexture stores the
 * target in members and starts the viewport, whose end callback, CopyRenderBuffers, fills that
 * target. Code that binds render state itself saves and clears it first and restores it
 * afterwards, so the engine's own drawing finds its state unchanged. The stereo frame switches the
 * engine's main viewport off when it ends, and SetStereoTestMode switches it on again.
 */
#include <cstring>

#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"
#include "platform/engine/Image.h"

namespace ZKSmartUnigine {

using namespace Unigine;

namespace {

// The size of one eye's texture, independent of the window's size.
constexpr int kStereoWidth = 1024;
constexpr int kStereoHeight = 786;
constexpr const char* kStereoEnvironment = "core/textures/common/environment_white.dds";

// The null backend gives cleared pixels for every render, which show no view.
bool CanDraw(const char* what) {
    if (std::strcmp(Render::get()->getBackendName(), "null") != 0) return true;
    Log::error("CZKUNEngineMgr::%s(): the null video backend draws nothing\n", what);
    return false;
}

// The camera with its projection widened or narrowed from the window's aspect
// to the image's, so that the image shows the view unstretched at the same
// vertical field of view.
Ptr<Camera> CameraForImage(const Ptr<Player>& player, int width, int height) {
    const Ptr<Camera> camera = player->getCamera();
    App* app = App::get();
    // A zero size would divide by zero below, so the camera is then returned with its projection
    // as it is.
    if (width <= 0 || height <= 0 || app->getWidth() <= 0 || app->getHeight() <= 0) return camera;
    // For a 1600 x 900 window and a 64 x 96 image this is 1.778 / 0.667, about 2.67. A factor
    // above one narrows the horizontal field, as an image slimmer than the window needs.
    const float widening = (float(app->getWidth()) / float(app->getHeight())) / (float(width) / float(height));
    Math::mat4 projection = camera->getProjection();
    // Row 0 yields the clip-space x, so scaling it alone changes the horizontal field and leaves
    // the vertical one and the depth as they were.
    for (int column = 0; column < 4; ++column) projection.set(0, column, projection.get(0, column) * widening);
    camera->setProjection(projection);
    return camera;
}

// Each call makes its own texture and viewport, so the second eye does not draw over the first
// one's result.
Ptr<Texture> RenderStereoEye(const Ptr<Camera>& camera) {
    const Ptr<Texture> texture = Texture::create();
    texture->create2D(kStereoWidth, kStereoHeight, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER);
    const Ptr<Viewport> viewport = Viewport::create();
    viewport->setSkipFlags(Viewport::SKIP_VISUALIZER);
    viewport->setEnvironmentTexturePath(kStereoEnvironment);
    viewport->renderTexture2D(camera, texture);
    return texture;
}

}  // namespace

bool CZKUNEngineMgr::RenderToImage(int width, int height, CZKUNImage& image) {
    if (!CanDraw("RenderToImage")) return false;
    const Ptr<Image> rendered = Image::create();
    App::get()->update();
    // The player is fetched after the update, so the render uses whichever player is current once
    // the update has run.
    const Ptr<Player> player = GetCurrentPlayer();
    if (!player) return false;
    if (!Render::get()->renderImage2D(CameraForImage(player, width, height), rendered, width, height, 0, 0))
        return false;
    // The caller's image is set only after a successful render; each failure above leaves it as it
    // was.
    image.SetImage(rendered);
    return true;
}

bool CZKUNEngineMgr::RenderCameraToTexture(const Ptr<Texture>& texture, const Ptr<Camera>& camera,
                                           const Vector<Ptr<Node>>& nodes) {
    // The arguments are checked before the backend, so a null texture or camera fails without an
    // error in the log.
    if (!texture || !camera || !CanDraw("RenderCameraToTexture")) return false;
    const int width = texture->getWidth();
    const int height = texture->getHeight();
    // The viewport is kept between calls and gets its callback only when it is created. Adding the
    // callback on each call would run the copy several times per render.
    if (!m_renderViewport) {
        m_renderViewport = Viewport::create();
        m_renderViewport->setSkipFlags(Viewport::SKIP_VISUALIZER);
        m_renderViewport->setMode(1);
        m_renderViewport->addCallback(Viewport::CALLBACK_END, MakeCallback(this, &CZKUNEngineMgr::CopyRenderBuffers));
    }
    if (!m_renderTarget) m_renderTarget = TextureRender::create();
    m_renderTarget->create2D(width, height, 0);
    // This must be set before renderNodes, because the callback runs during that call and takes
    // its target from the member.
    m_targetTexture = texture;
    RenderState::saveState();
    RenderState::clearStates();
    RenderState::setViewport(0, 0, width, height);
    // The viewport of the stand-in draws into the enabled target; the end
    // callback then replaces what it drew with the fetched buffers.
    m_renderTarget->setColorTexture(0, texture);
    m_renderTarget->enable();
    const int rendered = m_renderViewport->renderNodes(camera, nodes);
    // CopyRenderBuffers disables the same target when it finishes, so it may already be off here.
    if (m_renderTarget->isEnabled()) m_renderTarget->disable();
    m_renderTarget->unbindColorTexture(-1);
    RenderState::restoreState();
    return rendered != 0;
}

// Copies the viewport's scene buffers into the target texture.
void CZKUNEngineMgr::CopyRenderBuffers(Renderer* renderer) {
    // This save nests inside the one in RenderCameraToTexture, so the viewport gets back the state
    // it had when it called.
    RenderState::saveState();
    RenderState::clearStates();
    m_renderTarget->setColorTexture(0, m_targetTexture);
    m_renderTarget->enable();
    // The colour, depth and normal buffers go to slots 0, 1 and 2, where the full-screen material
    // below reads them. Without a renderer the slots stay as clearStates left them.
    if (renderer) {
        RenderState::setTexture(RenderState::BIND_FRAGMENT, 0, renderer->getTextureColor());
        RenderState::setTexture(RenderState::BIND_FRAGMENT, 1, renderer->getTextureDepth());
        RenderState::setTexture(RenderState::BIND_FRAGMENT, 2, renderer->getTextureNormal());
    }
    Render::get()->renderScreenMaterial("fetch_buffers_post");
    m_renderTarget->disable();
    m_renderTarget->unbindColorTexture(-1);
    RenderState::restoreState();
}

void CZKUNEngineMgr::SetStereoTestMode(bool on) {
    // RenderStereoTestFrame leaves the main viewport off after each frame, so leaving the mode
    // without this would keep the normal view switched off.
    if (!on) Render::get()->setMainViewportEnabled(1);
    m_stereoTest = on;
}

// Both eyes see the same view, side by side; nothing is written to disk.
void CZKUNEngineMgr::RenderStereoTestFrame() {
    const Ptr<Player> player = GetCurrentPlayer();
    if (!player) return;
    const Ptr<Camera> camera = player->getCamera();
    const Ptr<Texture> left = RenderStereoEye(camera);
    const Ptr<Texture> right = RenderStereoEye(camera);
    Render* render = Render::get();
    // The main viewport is on only while the two eyes are composed and the screen is finished; the
    // call at the end turns it off again.
    render->setMainViewportEnabled(1);
    RenderState::saveState();
    RenderState::clearStates();
    // Slot 0 holds the left eye and slot 1 the right one.
    RenderState::setTexture(RenderState::BIND_FRAGMENT, 0, left);
    RenderState::setTexture(RenderState::BIND_FRAGMENT, 1, right);
    render->renderScreenMaterial("post_stereo_horizontal");
    RenderState::restoreState();
    render->finishScreen(0);
    render->setMainViewportEnabled(0);
}

}  // namespace ZKSmartUnigine
