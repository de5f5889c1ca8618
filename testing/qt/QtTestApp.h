#pragma once

#include <functional>
#include <string>

class QApplication;
class XvfbServer;

// The one application object of a Qt test program, made at the first call on
// the calling thread (the test's main thread) with the "C" numeric locale. It
// runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
QApplication& qtTestApp();

// Starts the virtual X server and makes the application on it (platform xcb);
// false, with the reason, when the server does not start. beforeApplication
// runs once the server is up (DISPLAY names it) and before the application
// connects, for what the application reads only when it connects.
bool qtTestAppOnXvfb(XvfbServer& xvfb, std::string& reason, const std::string& screen = "640x480x24",
                     const std::function<void()>& beforeApplication = {});

// Processes events until the condition holds or timeoutMs have passed; true
// when the condition holds. The default bound is generous for a loaded
// machine; a wait that expects the condition not to come gives its own.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

// Processes events for the interval a test measures something over (frames
// drawn, CPU used); not a wait for a condition.
void runEventsFor(int ms);
