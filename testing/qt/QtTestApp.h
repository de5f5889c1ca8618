#pragma once

#include <functional>

class QApplication;

// The one application object of a Qt test program, made at the first call on
// the calling thread (the test's main thread) with the "C" numeric locale. It
// runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
QApplication& qtTestApp();

// Processes events until the condition holds or timeoutMs have passed; true
// when the condition holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
