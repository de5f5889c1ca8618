/*
 * Hides the EGL vendor library, renders twice and creates a texture, then checks that the null
 * backend took over and was announced in one log message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Render.h"

using namespace Unigine;

// With no EGL vendor to load, the engine draws with the null backend and says so once.
TEST(EngineWithoutEgl, FallsBackToTheNullBackendAndSaysSoOnce) {
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
    std::vector<std::string> messages;
    // Installed before the first render call, so a message given when the backend is chosen is
    // caught.
    const int handler = Log::addHandler([&messages](int, const char* text) { messages.push_back(text); });
    const Ptr<Camera> camera = Camera::create();
    const Ptr<Image> image = Image::create();
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Render::get()->renderImage2D(camera, image, 16, 8));
        EXPECT_EQ(image->getWidth(), 16);
        EXPECT_EQ(image->get2D(8, 4).i[3], 0);
    }
    const Ptr<Texture> texture = Texture::create();
    EXPECT_TRUE(texture->create2D(8, 8, Texture::FORMAT_RGBA8));
    // Creation succeeds with texture ID 0, so a zero ID does not mean failure under this backend.
    EXPECT_EQ(texture->getGLTextureID(), 0);
    Log::removeHandler(handler);
    EXPECT_STREQ(Render::get()->getBackendName(), "null");
    int said = 0;
    for (const std::string& text : messages) said += text.find("null backend") != std::string::npos;
    EXPECT_EQ(said, 1);
}
