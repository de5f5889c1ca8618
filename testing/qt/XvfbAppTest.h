#pragma once

#include <gtest/gtest.h>

#include <memory>

class XvfbServer;

// A fixture whose suite runs the test program's application on a virtual X
// server of its own, for tests that look at the screen or start programs
// that show windows.
class XvfbAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

private:
    static std::unique_ptr<XvfbServer> xvfb;
};
