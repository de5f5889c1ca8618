#pragma once

#include <filesystem>
#include <string>

class XvfbServer;

// Qt WebEngine as it can run here, set up before the application exists:
// Chromium's GPU process off (QTWEBENGINE_CHROMIUM_FLAGS gains --disable-gpu;
// Qt draws with Mesa's software OpenGL) and, for a process run as root,
// which Chromium refuses to sandbox, its sandbox off.
void useSoftwareWebEngine();

// The test application on a new X server with Qt WebEngine as above; the web
// profile's cache and data stay under home.
bool webTestAppOnXvfb(XvfbServer& xvfb, const std::filesystem::path& home, std::string& reason);
