/*
 * Drives one display through a failed Init, the other operations and a second Init, counting the
 * errors logged on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/vr/CZKUNVR.h"
#include "platform/engine/Base.h"
#include "testing/engine/LogCapture.h"

using ZKSmartUnigine::CZKUNVR;

TEST(HeadMountedDisplay, InitFailsAtOnceWithTheReasonAndLaterCallsAreHarmless) {
    const LogCapture log;
    const std::vector<std::string>& errors = log.errors;
    {
        CZKUNVR display;
        EXPECT_FALSE(display.Init());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Unable to init VR runtime: ", 0), 0u) << errors[0];
        // Longer than the bare prefix and newline, so some reason text stands between them.
        EXPECT_GT(errors[0].size(), std::string("Unable to init VR runtime: \n").size()) << "no reason given";

        display.RenderFrame();
        EXPECT_EQ(display.GetDeviceClass(0), -1);
        EXPECT_EQ(display.IsButtonPressed(0, 65), -1);
        // Starts away from zero, so the check proves that GetAxis writes its output.
        Unigine::Math::vec2 axis(5.0f, 5.0f);
        display.GetAxis(axis, 0, 0);
        EXPECT_EQ(axis, Unigine::Math::vec2(0.0f, 0.0f));
        display.Shutdown();
        EXPECT_FALSE(display.Init());
    }
    // Checked after the destructor: one error per Init and none from anything else.
    EXPECT_EQ(errors.size(), 2u);
}
