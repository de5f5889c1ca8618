/*
 * Draws small scenes and compares the resulting pixels with values worked out by hand or with a
 * second render of the same view. The tests cover plain colours, blending, depth, cube images,
 * post materials, instances, lighting, the sky, the null backend and drawing in a GL context given
 * by the host. Most scenes are squares seen from the +Z axis, so the centre pixel shows the
 * surface and pixel (1, 1) the background. The player, post materials and render settings are
 * shared by the process, so tests that change them set them back, and loops unload the world
 * between cases.
 */
#include <gtest/gtest.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/engine/App.h"
#include "platform/engine/detail/EngineFrame.h"
#include "platform/engine/detail/RenderSettings.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;
using Math::vec4;

namespace {

// The sizes are compared first because std::equal reads as many bytes from b as a has, which would
// run past the end of a smaller image.
bool samePixels(const Image& a, const Image& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           std::equal(a.getPixels(), a.getPixels() + a.getFaceSize(), b.getPixels());
}

}  // namespace

using EnginePixels = RenderTest;

TEST_F(EnginePixels, UnlitBasesDrawTheirColourExactlyAndNothingOutside) {
    // The colour bytes are 255 times 0.2, 0.4 and 0.6. No light is set up, and these bases are
    // expected to give the colour without rounding differences.
    for (const char* base : {"vir_base", "vir_line", "gui_base", "text_base", "mesh_base"}) {
        SCOPED_TRACE(base);
        const Ptr<Material> material = child(base);
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.2f, 0.4f, 0.6f, 1.0f));
        quad(material, 0);
        const Ptr<Image> image = render(cameraFromZ());
        EXPECT_EQ(rgba(pixel(image, SIZE / 2, SIZE / 2)), "51,102,153,255");
        // A pixel that nothing covers keeps alpha 0, which other tests use to tell surface from
        // background.
        EXPECT_EQ(rgba(pixel(image, 1, 1)), "0,0,0,0");
        detail::WorldLoader::unload();
    }
}

TEST_F(EnginePixels, BlendingMixesByAlphaOverWhatIsBehind) {
    const Ptr<Material> back = child("vir_base");
    back->setParameterFloat4(back->findParameter("albedo_color"), vec4(1, 0, 0, 1));
    const Ptr<Material> front = child("vir_base");
    // An alpha of 128 / 255 makes the mix easy to check: blue 255 x 128 / 255 = 128, and red 255 x
    // 127 / 255 = 127.
    front->setParameterFloat4(front->findParameter("albedo_color"), vec4(0, 0, 1, 128.0f / 255.0f));
    front->setTransparent(Material::TRANSPARENT_BLEND);
    front->setBlendFunc(Material::BLEND_SRC_ALPHA, Material::BLEND_ONE_MINUS_SRC_ALPHA);
    quad(front, 1);  // made first: drawing order must not follow creation
    quad(back, 0);
    const Image::Pixel p = pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2);
    EXPECT_NEAR(p.i[0], 127, 1) << rgba(p);
    EXPECT_EQ(p.i[1], 0);
    EXPECT_NEAR(p.i[2], 128, 1) << rgba(p);
}

TEST_F(EnginePixels, ReversedDepthSeparatesCloseSurfacesUnderAFarPlaneOf1e10) {
    const Ptr<Material> red = child("vir_base"), green = child("vir_base");
    red->setParameterFloat4(red->findParameter("albedo_color"), vec4(1, 0, 0, 1));
    green->setParameterFloat4(green->findParameter("albedo_color"), vec4(0, 1, 0, 1));
    // The nearer square, one hundredth of a unit in front of the red one.
    quad(green, 0.01);
    quad(red, 0);
    // 1000 units away the squares are 0.001 of the distance apart.
    const Ptr<Camera> camera = cameraFromZ(1000.0);
    // Reversed depth is about near / distance, here 0.1 / 1000 = 1e-4, and the two squares differ
    // by about 1e-9. Floats near 1e-4 are some 7e-12 apart, so the difference survives. Near 1,
    // where unreversed depth would put both, the step is about 6e-8 and they would be equal.
    camera->setProjection(Math::perspective(0.2f, 1.0f, 0.1f, 1e10f));
    EXPECT_EQ(rgba(pixel(render(camera), SIZE / 2, SIZE / 2)), "0,255,0,255");
}

TEST_F(EnginePixels, CubeAlphaMarksOnlyTheDirectionsTowardGeometry) {
    const Ptr<Material> material = child("vir_base");
    // The square is seen from the origin after being turned on its side, so it must show whichever
    // way it faces.
    material->setTwoSided(1);
    const Ptr<ObjectMeshStatic> wall = quad(material, 0);
    // Stand the square up at x = 3, off the axis toward +y and +z.
    wall->setWorldTransform(Math::translate(dvec3(3, 1.5, 1.5)) * Math::dmat4(Math::rotateY(90.0f)));
    const Ptr<Camera> camera = Camera::create();
    // Six views of 90 degrees with aspect 1 cover all directions without gaps or overlap.
    camera->setProjection(Math::perspective(90.0f, 1.0f, 0.1f, 100.0f));
    const Ptr<Image> cube = Image::create();
    ASSERT_TRUE(Render::get()->renderImageCube(camera, cube, 32, 0, 0, 0));
    ASSERT_TRUE(cube->isCube());
    // The wall spans 0.5 to 2.5 in y and z at x = 3, and this direction goes through its middle.
    EXPECT_EQ(cube->getCube(vec3(3, 1.5f, 1.5f)).i[3], 255);
    // The first two directions mirror the wall in y and in z on the same cube face, so a face
    // stored upside down or reversed is caught; the other three look at faces that hold no
    // geometry.
    for (const vec3& away :
         {vec3(3, -1.5f, 1.5f), vec3(3, 1.5f, -1.5f), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)})
        EXPECT_EQ(cube->getCube(away).i[3], 0) << away.x << " " << away.y << " " << away.z;
}

TEST_F(EnginePixels, SubtreeRenderIgnoresTheRestOfTheWorld) {
    const Ptr<Material> red = child("vir_base"), green = child("vir_base");
    red->setParameterFloat4(red->findParameter("albedo_color"), vec4(1, 0, 0, 1));
    green->setParameterFloat4(green->findParameter("albedo_color"), vec4(0, 1, 0, 1));
    const Ptr<NodeDummy> root = NodeDummy::create();
    // Only the red square hangs under root. The green one stands in front of it in the world, so
    // it would cover the red if the subtree render drew it.
    root->addChild(quad(red, 0));
    quad(green, 1);
    const Ptr<Image> preview = Image::create();
    ASSERT_TRUE(Render::get()->renderNodeImage2D(cameraFromZ(), root, preview, SIZE, SIZE, 0, 0, 1, 1));
    EXPECT_EQ(rgba(pixel(preview, SIZE / 2, SIZE / 2)), "255,0,0,255");
    // The ordinary render of the same view shows that the green square was there and in front.
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2)), "0,255,0,255");
}

// Compares a plain render with two app frames of the same view, pixel by pixel. The plain image
// says where the surface is, through its alpha, and the frames show what the post materials add
// around it.
TEST_F(EnginePixels, EdgeLinesAndSelectionOutlineDrawOverTheSurface) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setState("outline", 1);
    material->setState("auxiliary", 1);
    material->setParameterFloat4(material->findParameter("auxiliary_color"), vec4(1, 1, 0, 1));
    quad(material, 0);
    // Counts exact matches of all four bytes, so a blended or slightly different colour is not
    // counted.
    const auto count = [](const Image& image, const char* colour) {
        int found = 0;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) found += rgba(image.get2D(x, y)) == colour;
        return found;
    };
    const Ptr<Image> image = render(cameraFromZ());
    EXPECT_GT(count(*image, "26,26,26,255"), 0) << "edge lines";
    // The outline lies outside the covered pixels, where the plain render is empty.
    App* app = App::get();
    // The frame takes the size of the plain image, so that one pair of coordinates means the same
    // spot in both.
    app->setVideoMode(SIZE, SIZE, 0, 0);
    const Ptr<PlayerDummy> player = PlayerDummy::create();
    // The view has to match that of cameraFromZ(), because coverage is read from one picture and
    // colours from the other.
    player->setWorldPosition(dvec3(0, 0, 5));
    Game::get()->setPlayer(player);
    Render::get()->setPostMaterials("post_filter_selection");
    app->render();
    // Post materials and the player are taken off as soon as the frame is drawn, ahead of the
    // ASSERT below, which could leave the test early.
    Render::get()->setPostMaterials("");
    Game::get()->setPlayer({});
    const Ptr<Image> frame = Image::create();
    ASSERT_TRUE(app->getFrame(frame));
    // The highlight colour is set on the material, yet without the post material it must not
    // appear.
    EXPECT_EQ(count(*image, "255,255,0,255"), 0);
    EXPECT_GT(count(*frame, "255,255,0,255"), 0);
    // Inside the surface, its own edge lines (the diagonal among them) get no outline.
    const auto coveredAround = [&](int x, int y) {
        // Looks at the 5 x 5 pixels around the point. Coordinates are clamped to the image, so at
        // the border the edge pixels are read again instead of pixels outside it.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image->get2D(std::clamp(x + dx, 0, SIZE - 1), std::clamp(y + dy, 0, SIZE - 1)).i[3] != 255)
                    return false;
        return true;
    };
    // Pixels within two of the silhouette are left out, as the outline may come close to the
    // border of the surface.
    int outlinedInside = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            outlinedInside += coveredAround(x, y) && rgba(frame->get2D(x, y)) == "255,255,0,255";
    EXPECT_EQ(outlinedInside, 0) << "pixels inside the surface drawn in the selection colour";

    // The skyline darkens the sky next to the surface, and only there.
    Game::get()->setPlayer(player);
    Render::get()->setPostMaterials("post_filter_skyline");
    app->render();
    Render::get()->setPostMaterials("");
    Game::get()->setPlayer({});
    // Overwrites the outline frame, which is no longer needed; the plain image still gives the
    // coverage.
    ASSERT_TRUE(app->getFrame(frame));
    // Counted so that a skyline that draws nothing fails the test; the loop alone would then have
    // no pixel to check.
    int edge = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const bool covered = image->get2D(x, y).i[3] == 255;
            // Leaves the pixels outside the surface that the post material has drawn on; untouched
            // sky still has alpha 0.
            if (covered || frame->get2D(x, y).i[3] == 0) continue;
            ++edge;
            bool nextToSurface = false;
            // The 3 x 3 pixels around it, so a skyline more than one pixel away from the surface
            // fails.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nextToSurface =
                        nextToSurface ||
                        image->get2D(std::clamp(x + dx, 0, SIZE - 1), std::clamp(y + dy, 0, SIZE - 1)).i[3] ==
                            255;
            EXPECT_TRUE(nextToSurface) << x << "," << y;
        }
    EXPECT_GT(edge, 0);
}

TEST_F(EnginePixels, SurfaceOverridesTakePrecedenceOverTheSharedMaterial) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 0, 0, 1));
    quad(material, 0, -1.5);
    const Ptr<ObjectMeshStatic> right = quad(material, 0, 1.5);
    // The last argument is the surface index. Both squares use the same material, so a value
    // written into the material by mistake would also turn the left one green.
    ASSERT_TRUE(right->setMaterialParameterFloat4("albedo_color", vec4(0, 1, 0, 1), 0));
    ASSERT_TRUE(right->setMaterialState("outline", 1, 0));
    const Ptr<Image> image = render(cameraFromZ());
    EXPECT_EQ(rgba(pixel(image, 15, SIZE / 2)), "255,0,0,255");
    EXPECT_EQ(rgba(pixel(image, 54, 38)), "0,255,0,255");  // off the edge lines
    // Edge lines are counted by picture half, which works because the squares sit 1.5 units left
    // and right of the centre.
    int leftEdges = 0, rightEdges = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            if (rgba(image->get2D(x, y)) == "26,26,26,255") ++(x < SIZE / 2 ? leftEdges : rightEdges);
    // The outline state was set on the right square's surface alone and must not reach the other
    // user of the material.
    EXPECT_EQ(leftEdges, 0);
    EXPECT_GT(rightEdges, 0);
}

// The post material comes from the player here and not from Render, and it is switched on and off
// between frames of an otherwise unchanged scene.
TEST_F(EnginePixels, ThePlayersPostMaterialsApplyToTheFrame) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setState("auxiliary", 1);
    material->setParameterFloat4(material->findParameter("auxiliary_color"), vec4(1, 1, 0, 1));
    const Ptr<ObjectMeshStatic> object = quad(material, 0);
    App* app = App::get();
    app->setVideoMode(SIZE, SIZE, 0, 0);
    const Ptr<PlayerDummy> player = PlayerDummy::create();
    player->setWorldPosition(dvec3(0, 0, 5));
    Game::get()->setPlayer(player);
    // Renders a new frame on each call and counts the pixels in the highlight colour.
    const auto outlined = [app] {
        app->render();
        const Ptr<Image> frame = Image::create();
        EXPECT_TRUE(app->getFrame(frame));
        int found = 0;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) found += rgba(frame->get2D(x, y)) == "255,255,0,255";
        return found;
    };
    // The material is already highlighted, but the player has no post material yet, so nothing is
    // outlined.
    EXPECT_EQ(outlined(), 0);
    player->setPostMaterials("post_filter_selection");
    EXPECT_GT(outlined(), 0);
    // The outline follows the highlight, the surface's own state as well as its material's.
    material->setState("auxiliary", 0);
    EXPECT_EQ(outlined(), 0) << "nothing highlighted";
    // The material's own state is still 0 at this point, so the outline can only come from the
    // surface.
    object->setMaterialState("auxiliary", 1, 0);
    EXPECT_GT(outlined(), 0) << "the surface's own state";
    Game::get()->setPlayer({});
}

TEST_F(EnginePixels, FrameMatchesTheImageRenderOfTheSameCameraAndShowsTheVisualizer) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0, 0, 1, 1));
    quad(material, 0);
    App* app = App::get();
    app->setVideoMode(SIZE, SIZE, 0, 0);
    const Ptr<PlayerDummy> player = PlayerDummy::create();
    // Off the axis in x and y, so a frame that ignored the player's position or mirrored the
    // picture would not match.
    player->setWorldPosition(dvec3(0.3, 0.2, 4));
    Game::get()->setPlayer(player);
    app->render();
    const Ptr<Image> frame = Image::create();
    ASSERT_TRUE(app->getFrame(frame));
    // Both paths must agree to the byte, not just within a tolerance.
    EXPECT_TRUE(samePixels(*frame, *render(player->getCamera())));

    Visualizer::get()->setEnabled(1);
    // The coordinates are fractions of the picture, with y counted from the top: the line crosses
    // the whole width at a quarter of the height.
    Visualizer::get()->renderLine2D(vec3(0, 0.25f, 0), vec3(1, 0.25f, 0), vec4(1, 1, 1, 1));
    app->render();
    // The queue is expected to be empty at the end, so the swap belongs to the sequence: the line
    // is queued, drawn by render() and gone after swap().
    app->swap();
    Visualizer::get()->setEnabled(0);
    ASSERT_TRUE(app->getFrame(frame));
    Game::get()->setPlayer({});
    // At a quarter of the height the line falls on the border between rows SIZE / 4 - 1 and SIZE /
    // 4. Either row may take it, but not both, so the two are added up and the sum must be 1.
    int white = 0;
    for (int y = SIZE / 4 - 1; y <= SIZE / 4; ++y)
        white += rgba(frame->get2D(SIZE / 2, y)) == "255,255,255,255";
    EXPECT_EQ(white, 1) << "one line a quarter down";
    EXPECT_TRUE(Visualizer::get()->getQueue().empty());
}

namespace {

// A mesh object drawn at placements of its own, as clusters are.
class Placed : public ObjectMeshStatic {
public:
    // adopt() takes over the newly made object, so no plain pointer is left to delete.
    static Ptr<Placed> create(const Ptr<Mesh>& mesh) {
        const Ptr<Placed> object = Ptr<Placed>::adopt(new Placed);
        object->setMesh(mesh);
        return object;
    }
    detail::DrawGeometry getDrawGeometry() const override {
        detail::DrawGeometry geometry = ObjectMeshStatic::getDrawGeometry();
        // Points at the member itself, so placements filled in after create() are drawn. The
        // geometry must not be used after the object is gone.
        geometry.instances = &placements;
        return geometry;
    }
    std::vector<Math::mat4> placements;
};

}  // namespace

TEST_F(EnginePixels, InstancesDrawTheMeshAtEachPlacement) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 1, 1, 1));
    const Ptr<Placed> object = Placed::create(squareMesh());
    object->setMaterial(material, "*");
    // The scale is applied first and the shift second: x from -1 to 1 becomes -2.5 to -1.5. The
    // other way round the shift would be halved as well and the square would miss the pixel
    // checked below.
    object->placements = {Math::translate(vec3(-2, 0, 0)) * Math::scale(vec3(0.5f, 0.5f, 1)),
                          Math::translate(vec3(2, 0, 0)) * Math::scale(vec3(0.5f, 0.5f, 1))};
    const Ptr<Image> image = render(cameraFromZ());
    // About 11 pixels per unit: the placements sit 22 pixels left and right of the centre.
    EXPECT_EQ(pixel(image, SIZE / 2 - 22, SIZE / 2).i[3], 255);
    EXPECT_EQ(pixel(image, SIZE / 2 + 22, SIZE / 2).i[3], 255);
    // The object's own position is the origin, so an empty centre shows that the mesh is drawn at
    // the placements and not once more at its own place.
    EXPECT_EQ(pixel(image, SIZE / 2, SIZE / 2).i[3], 0);
}

using EngineViewports = RenderTest;

// Draws the same view into a texture through a viewport and into an image, compares the two, then
// copies the texture with a screen material and compares again.
TEST_F(EngineViewports, TextureRendersCallbacksAndFetchBuffers) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 0.5f, 0, 1));
    quad(material, 0);
    const Ptr<Texture> texture = Texture::create();
    ASSERT_TRUE(texture->create2D(SIZE, SIZE, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER));
    // Receives the end callback. It keeps a handle to the colour texture, so the test can look at
    // it after the render has finished.
    struct Seen {
        int calls = 0;
        Ptr<Texture> color;
        void end(Renderer* renderer) {
            ++calls;
            color = renderer->getTextureColor();
        }
    } seen;
    const Ptr<Viewport> viewport = Viewport::create();
    viewport->setSkipFlags(Viewport::SKIP_VISUALIZER | Viewport::SKIP_SHADOWS);
    viewport->setMode(1);
    viewport->addCallback(Viewport::CALLBACK_END, MakeCallback(&seen, &Seen::end));
    ASSERT_TRUE(viewport->renderTexture2D(cameraFromZ(), texture));
    const Ptr<Image> drawn = Image::create(), expected = render(cameraFromZ());
    ASSERT_TRUE(texture->getImage(drawn));
    EXPECT_TRUE(samePixels(*drawn, *expected));
    // One render ends once, so a second call would mean that the viewport went through the scene
    // twice.
    EXPECT_EQ(seen.calls, 1);
    ASSERT_TRUE(seen.color);

    // fetch_buffers_post copies texture unit 0 into the enabled target.
    const Ptr<Texture> copy = Texture::create();
    ASSERT_TRUE(copy->create2D(SIZE, SIZE, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER));
    const Ptr<TextureRender> target = TextureRender::create();
    target->create2D(SIZE, SIZE);
    target->setColorTexture(0, copy);
    target->enable();
    // Saved so that the texture bound to unit 0 just below does not stay bound for later draws.
    RenderState::saveState();
    RenderState::setTexture(RenderState::BIND_FRAGMENT, 0, texture);
    EXPECT_TRUE(Render::get()->renderScreenMaterial("fetch_buffers_post"));
    RenderState::restoreState();
    // The target is switched off before its texture is read back.
    target->disable();
    // Reuses the image of the first comparison, which getImage fills with the pixels of the copy.
    ASSERT_TRUE(copy->getImage(drawn));
    EXPECT_TRUE(samePixels(*drawn, *expected));
}

// A plain TEST without the render fixture: the null backend is chosen through the start options,
// and images still come out in the size asked for, filled with zeros.
TEST(EngineNullRender, VideoAppNullRendersClearedImagesAndSaysSoOnce) {
    std::vector<std::string> messages;
    const int handler = Log::addHandler([&messages](int, const char* text) { messages.push_back(text); });
    detail::startOptions().videoApp = "null";
    const Ptr<Camera> camera = Camera::create();
    const Ptr<Image> image = Image::create();
    // Two renders, since the notice about the backend has to appear with the first and not again
    // with the second.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Render::get()->renderImage2D(camera, image, 40, 30, 0, 0));
        EXPECT_EQ(image->getWidth(), 40);
        EXPECT_EQ(image->getHeight(), 30);
        EXPECT_EQ(rgba(image->get2D(20, 15)), "0,0,0,0");
    }
    EXPECT_STREQ(Render::get()->getBackendName(), "null");
    // Later tests in the same process draw with OpenGL again.
    detail::startOptions().videoApp = "opengl";
    // Taken off before messages, which the handler refers to, goes out of scope.
    Log::removeHandler(handler);
    int said = 0;
    for (const std::string& text : messages) said += text.find("null backend") != std::string::npos;
    EXPECT_EQ(said, 1);
}

using EngineHost = RenderTest;

// Draws one scene three times: in the engine's own context, in a context made by the host, and in
// the engine's own again after shutdownGL(). The colour has to be the same in all three, and the
// current context shows which one was used.
TEST_F(EngineHost, InitGLDrawsWithTheHostContextUntilShutdownGL) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0, 1, 1, 1));
    quad(material, 0);
    const std::string expected = rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2));
    ASSERT_EQ(expected, "0,255,255,255");

    // The render above has left the engine's context current, so display and context can be asked
    // from EGL.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext own = eglGetCurrentContext();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // eglCreateContext makes a context for the API bound to the thread, and that is OpenGL ES
    // unless another one is chosen.
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    // Created without a shared context, so textures, buffers and programs of the engine's own
    // context do not exist in it. The scene already drawn above has to be sent up anew.
    EGLContext host = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    ASSERT_NE(host, EGL_NO_CONTEXT);

    App* app = App::get();
    // A null display and context are refused with 0, and the real call after it must still work.
    EXPECT_EQ(app->initGL(nullptr, nullptr, EGL_NO_SURFACE, 0), 0);
    ASSERT_EQ(app->initGL(display, host, EGL_NO_SURFACE, 0), 1);
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2)), expected);
    // The engine leaves the host's context current after drawing and does not switch back to its
    // own.
    EXPECT_EQ(eglGetCurrentContext(), host);
    app->shutdownGL();
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2)), expected);
    EXPECT_EQ(eglGetCurrentContext(), own);
    // Destroyed last, once the engine has stopped using it and its own context is current again.
    eglDestroyContext(display, host);
}

TEST_F(EnginePixels, LambertFromTheFirstWorldLightPlusAmbient) {
    struct Case {
        float tilt;    // degrees between the light and the surface normal
        int expected;  // 255 x 0.5 x (ambient 0.3 + 0.5 x cos(tilt))
    };
    // cos 0 = 1 gives 255 x 0.5 x 0.8 = 102, and cos 60 = 0.5 gives 255 x 0.5 x 0.55 = 70.1.
    for (const Case c : {Case{0.0f, 102}, Case{60.0f, 70}}) {
        SCOPED_TRACE(c.tilt);
        const Ptr<Material> material = child("mesh_base");
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.5f, 0.5f, 0.5f, 1));
        quad(material, 0);
        Render::get()->getEnvironmentPreset(0)->setColor(vec4(0.3f, 0.3f, 0.3f, 1));
        Render::get()->getEnvironmentPreset(1)->setIntensity(1.0f);
        const Ptr<LightWorld> light = LightWorld::create(vec4(0.5f, 0.5f, 0.5f, 1));
        // Turns the light and leaves the square as it is, so the camera sees the same pixels in
        // both cases.
        light->setWorldTransform(Math::dmat4(Math::rotateX(c.tilt)));
        light->release();
        const Image::Pixel p = pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2);
        EXPECT_NEAR(p.i[0], c.expected, 1) << rgba(p);
        // The first world light is the one that counts, so the light of this case has to leave the
        // world before the next one is made.
        detail::WorldLoader::unload();
        detail::renderSettings() = detail::RenderSettings();
    }
}

// A surface without normals is lit by its face: a square lying in the mesh's y = 0 plane, turned
// to face the camera, takes the full light that falls on it (not that of an upward normal).
TEST_F(EnginePixels, ASurfaceWithoutNormalsIsLitByItsFace) {
    // The surface gets positions and indices but no normals, so the lighting has to take its
    // direction from the triangles.
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("upright");
    for (const vec3& v : {vec3(-1, 0, -1), vec3(1, 0, -1), vec3(1, 0, 1), vec3(-1, 0, 1)}) mesh->addVertex(v, s);
    // Counter-clockwise once turned toward +z.
    for (int index : {0, 2, 1, 0, 3, 2}) mesh->addCIndex(index, s);
    mesh->createBounds();
    const Ptr<Material> material = child("mesh_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.5f, 0.5f, 0.5f, 1));
    const Ptr<ObjectMeshStatic> upright = ObjectMeshStatic::create(mesh);
    upright->setMaterial(material, "*");
    // Turning by 90 degrees about x brings the face from +y to +z. A fixed normal along the mesh's
    // z would end up at right angles to the light and leave only the ambient part, 255 x 0.5 x 0.3
    // = 38.
    upright->setWorldTransform(Math::dmat4(Math::rotateX(90.0f)));
    upright->release();
    Render::get()->getEnvironmentPreset(0)->setColor(vec4(0.3f, 0.3f, 0.3f, 1));
    Render::get()->getEnvironmentPreset(1)->setIntensity(1.0f);
    const Ptr<LightWorld> light = LightWorld::create(vec4(0.5f, 0.5f, 0.5f, 1));
    light->release();
    // 255 x 0.5 x (ambient 0.3 + 0.5 x cos 0)
    const Image::Pixel p = pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2);
    EXPECT_NEAR(p.i[0], 102, 1) << rgba(p);
    detail::WorldLoader::unload();
    detail::renderSettings() = detail::RenderSettings();
}

// A material that asks for its texture colour only (map imagery) is not lit;
// the state given on the surface counts as well.
TEST_F(EnginePixels, TextureColourOnlyIsDrawnUnlitUnderAWorldLight) {
    struct Case {
        const char* name;
        int materialState, surfaceState;  // -1: not set there
        int expected;
    };
    // Lit gives 255 x 0.5 x 0.8 = 102, unlit the plain 255 x 0.5, about 128. In the last case the
    // surface's 0 wins over the material's 1.
    const Case cases[] = {
        {"lit", -1, -1, 102},
        {"texture colour only", 1, -1, 128},
        {"texture colour only on the surface", -1, 1, 128},
        {"switched off on the surface", 1, 0, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ptr<Material> material = child("mesh_base");
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.5f, 0.5f, 0.5f, 1));
        // With -1 the state is not touched at all, which is different from setting it to 0: the
        // value from the material or its base then applies.
        if (c.materialState >= 0) material->setState("textureColor", c.materialState);
        const auto object = quad(material, 0);
        if (c.surfaceState >= 0) object->setMaterialState("textureColor", c.surfaceState, 0);
        Render::get()->getEnvironmentPreset(0)->setColor(vec4(0.3f, 0.3f, 0.3f, 1));
        Render::get()->getEnvironmentPreset(1)->setIntensity(1.0f);
        const Ptr<LightWorld> light = LightWorld::create(vec4(0.5f, 0.5f, 0.5f, 1));
        light->release();
        const Image::Pixel p = pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2);
        EXPECT_NEAR(p.i[0], c.expected, 1) << rgba(p);
        detail::WorldLoader::unload();
        detail::renderSettings() = detail::RenderSettings();
    }
}

TEST_F(EnginePixels, SkyFillsTheBackgroundWithThePresetLightOutsideIdRenders) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 0, 0, 1));
    quad(material, 0);
    // The sky is the preset colour times the intensity: 0.4 x 0.5 x 255 = 51 and 0.8 x 0.5 x 255 =
    // 102.
    Render::get()->getEnvironmentPreset(0)->setColor(vec4(0.4f, 0.8f, 0.4f, 1));
    Render::get()->getEnvironmentPreset(1)->setIntensity(0.5f);
    // The presets alone do not fill the background; it takes a sky object in the world.
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), 1, 1)), "0,0,0,0") << "no sky object";
    const Ptr<ObjectSky> sky = ObjectSky::create();
    sky->release();
    const Ptr<Image> image = render(cameraFromZ());
    EXPECT_EQ(rgba(pixel(image, 1, 1)), "51,102,51,255");
    // The sky goes behind the geometry and leaves the square's unlit red as it was.
    EXPECT_EQ(rgba(pixel(image, SIZE / 2, SIZE / 2)), "255,0,0,255");
    // A background pixel has to stay 0 in an id render, since a sky colour would decode to some
    // patch number.
    EXPECT_EQ(rgba(pixel(render(cameraFromZ(), -1), 1, 1)), "0,0,0,0") << "id render";
    detail::renderSettings() = detail::RenderSettings();
}
