/*
 * Sets the environment that Qt WebEngine reads as it starts, then brings up the X server and the
 * application. The variables must be in place before the application exists.
 */
#include "testing/qt/SoftwareWebEngine.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include "testing/qt/QtTestApp.h"

void useSoftwareWebEngine() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags already there are kept; trimming drops the leading space when there were none.
    if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool webTestAppOnXvfb(XvfbServer& xvfb, const std::filesystem::path& home, std::string& reason) {
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((home / "cache").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    useSoftwareWebEngine();
    return qtTestAppOnXvfb(xvfb, reason, "800x600x24");
}
