/*
 * Starts one virtual X server before a suite's first test and drops it after the last, through a
 * static pointer.
 */
#include "testing/qt/XvfbAppTest.h"

#include <string>

#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

std::unique_ptr<XvfbServer> XvfbAppTest::xvfb;

void XvfbAppTest::SetUpTestSuite() {
    xvfb = std::make_unique<XvfbServer>();
    std::string reason;
    ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
}

void XvfbAppTest::TearDownTestSuite() { xvfb.reset(); }
