/*
 * Turns four numbers set on the application into a window rectangle that lies on one screen.
 * TabWindowRect reads them, picks the screen by the rectangle's centre and leaves the arithmetic
 * to FitRectToScreen, which looks at nothing but its two arguments.
 */
#include "framework/utility/TabWindowRect.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace NWUTILITY {

namespace {

QString RectText(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

}  // namespace

QRect FitRectToScreen(const QRect& requested, const QRect& screen) {
    if (requested.width() <= 0 || requested.height() <= 0) return screen;
    // Cut before moving: with the size within the screen's, the upper bounds below cannot fall
    // under the lower ones.
    QRect fitted(requested.topLeft(), requested.size().boundedTo(screen.size()));
    // QRect::right() is left + width - 1, hence the + 1: on a screen 1920 wide from 0, a width of
    // 800 may start at 1120 at most.
    fitted.moveLeft(qBound(screen.left(), fitted.left(), screen.right() + 1 - fitted.width()));
    fitted.moveTop(qBound(screen.top(), fitted.top(), screen.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect TabWindowRect() {
    const QCoreApplication* application = QCoreApplication::instance();
    // A property that was not set reads as 0, so a missing size ends up as the whole screen.
    const QRect requested(application->property("x").toInt(), application->property("y").toInt(),
                          application->property("w").toInt(), application->property("h").toInt());
    QScreen* screen = QGuiApplication::screenAt(requested.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return requested;
    const QRect fitted = FitRectToScreen(requested, screen->geometry());
    if (fitted != requested)
        qWarning().noquote() << "the window rectangle " + RectText(requested) + " is fitted to the screen: " +
                                    RectText(fitted);
    return fitted;
}

}  // namespace NWUTILITY
