/*
 * Requests a window's activation, on X after moving the connection's time forward; both steps do
 * nothing on a null window or a missing native function.
 */
#include "plugins/home/WindowFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace HalvoEditor {

namespace {

// The time the X connection's next requests carry: the server's present one.
void UseServerTimeNow(QScreen* screen) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !screen) return;
    using SetAppTime = void (*)(QScreen*, quint32);
    // Looked up by name at run time, so it is null where the platform plug-in does not offer it.
    const auto setAppTime = reinterpret_cast<SetAppTime>(native->nativeResourceFunctionForScreen("setapptime"));
    if (!setAppTime) return;
    setAppTime(screen, quint32(quintptr(native->nativeResourceForScreen("gettimestamp", screen))));
}

}  // namespace

void ActivateNow(QWindow* window) {
    if (!window) return;
    // Must come before requestActivate, whose request carries the time set here.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) UseServerTimeNow(window->screen());
    window->requestActivate();
}

}  // namespace HalvoEditor
