#include <gtest/gtest.h>

#include <GL/gl.h>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;

using EngineDebugOutput = RenderTest;

// The fixture fails a test for every "OpenGL:" error: this one shows that a GL
// error in a call reaches the log within that call.
TEST_F(EngineDebugOutput, AGlErrorIsLoggedAsItHappens) {
    const Ptr<Image> image = Image::create();
    ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, 8, 8));  // the engine's context is current
    ASSERT_TRUE(log.errors.empty());
    glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind("OpenGL:", 0), 0u) << log.errors[0];
    log.errors.clear();
}
