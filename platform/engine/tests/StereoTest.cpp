/*
 * Draws a red and a green square through two side-by-side cameras and checks which colour ends up
 * in which eye's texture, then on which half of the frame. The fixture builds the scene, cameras,
 * eye textures and one render target without colour textures. Each test attaches textures, enables
 * the target for the drawing and disables it before reading a centre pixel back as text.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec4;

namespace {

Ptr<Texture> eyeTexture() {
    const Ptr<Texture> texture = Texture::create();
    EXPECT_TRUE(texture->create2D(SIZE, SIZE, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER));
    return texture;
}

std::string centreOf(const Ptr<Texture>& texture) {
    const Ptr<Image> image = Image::create();
    EXPECT_TRUE(texture->getImage(image));
    return rgba(image->get2D(SIZE / 2, SIZE / 2));
}

}  // namespace

// The left eye sees a red square, the right eye a green one 6 units to the right.
class EngineStereo : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the scene would still be built without OpenGL.
        if (IsSkipped() || HasFatalFailure()) return;
        const Ptr<Material> red = child("vir_base"), green = child("vir_base");
        red->setParameterFloat4(red->findParameter("albedo_color"), vec4(1, 0, 0, 1));
        green->setParameterFloat4(green->findParameter("albedo_color"), vec4(0, 1, 0, 1));
        // The arguments are z, then x. At distance 5 a 60 degree view reaches 5 * tan 30 = 2.9
        // units to each side, so the other square, starting 5 units off the axis, stays out of
        // view.
        quad(red, 0, -3);
        quad(green, 0, 3);
        for (int eye = 0; eye < 2; ++eye) {
            const double x = eye == 0 ? -3 : 3;
            cameras[eye] = Camera::create();
            cameras[eye]->setProjection(Math::perspective(60.0f, 1.0f, 0.1f, 1e10f));
            cameras[eye]->setModelview(Math::lookAt(dvec3(x, 0, 5), dvec3(x, 0, 0), dvec3(0, 1, 0)));
            eyes[eye] = eyeTexture();
        }
        target->create2D(SIZE, SIZE);
    }

    // The scene materials' texture units 0 and 1 hold first and second.
    static int screenMaterial(const char* name, const Ptr<Texture>& first, const Ptr<Texture>& second) {
        // Saved and restored round the draw so that the texture bindings do not leak into later
        // rendering.
        RenderState::saveState();
        RenderState::clearStates();
        RenderState::setTexture(RenderState::BIND_FRAGMENT, 0, first);
        RenderState::setTexture(RenderState::BIND_FRAGMENT, 1, second);
        const int drawn = Render::get()->renderScreenMaterial(name);
        RenderState::restoreState();
        return drawn;
    }

    Ptr<Camera> cameras[2];
    Ptr<Texture> eyes[2];
    Ptr<TextureRender> target = TextureRender::create();
    Ptr<Viewport> viewport = Viewport::create();
};

TEST_F(EngineStereo, SeparateKeepsEachEyeInItsOwnTexture) {
    target->setColorTexture(0, eyes[0]);
    target->setColorTexture(1, eyes[1]);
    target->enable();
    EXPECT_TRUE(viewport->renderStereo(cameras[0], cameras[1], "post_stereo_separate"));
    // A material that is not a stereo one is refused; the centre colours are read after this call,
    // so it must not disturb them.
    EXPECT_FALSE(viewport->renderStereo(cameras[0], cameras[1], "post_filter_selection"));
    target->disable();
    EXPECT_EQ(centreOf(eyes[0]), "255,0,0,255");
    EXPECT_EQ(centreOf(eyes[1]), "0,255,0,255");

    // As a screen material it writes unit 0 into colour texture 0 and unit 1 into 1: here swapped.
    const Ptr<Texture> swapped[2] = {eyeTexture(), eyeTexture()};
    target->setColorTexture(0, swapped[0]);
    target->setColorTexture(1, swapped[1]);
    target->enable();
    EXPECT_TRUE(screenMaterial("post_stereo_separate", eyes[1], eyes[0]));
    target->disable();
    EXPECT_EQ(centreOf(swapped[0]), "0,255,0,255");
    EXPECT_EQ(centreOf(swapped[1]), "255,0,0,255");
}

TEST_F(EngineStereo, HorizontalPutsTheEyesSideBySideOnTheFrame) {
    target->setColorTexture(0, eyes[0]);
    target->setColorTexture(1, eyes[1]);
    target->enable();
    ASSERT_TRUE(viewport->renderStereo(cameras[0], cameras[1], "post_stereo_separate"));
    target->disable();
    // Detaches the eye textures from the target before they are read as inputs below.
    target->unbindColorTexture(-1);

    App* app = App::get();
    app->setVideoMode(SIZE, SIZE, 0, 0);
    ASSERT_TRUE(screenMaterial("post_stereo_horizontal", eyes[0], eyes[1]));
    const Ptr<Image> frame = Image::create();
    ASSERT_TRUE(app->getFrame(frame));
    ASSERT_EQ(frame->getWidth(), SIZE);
    // Each half shows its eye squeezed to half the width: eye column 32 lands on 16 and 48.
    EXPECT_EQ(rgba(frame->get2D(SIZE / 4, SIZE / 2)), "255,0,0,255");
    EXPECT_EQ(rgba(frame->get2D(3 * SIZE / 4, SIZE / 2)), "0,255,0,255");
    // Frame column 4 shows eye column 8, left of the square, which covers about columns 21 to 43,
    // so the background's zeros are expected.
    EXPECT_EQ(rgba(frame->get2D(4, SIZE / 2)), "0,0,0,0");
    EXPECT_FALSE(screenMaterial("post_stereo_horizontal", eyes[0], Ptr<Texture>())) << "one eye missing";
}
