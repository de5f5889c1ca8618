/*
 * Makes the process's one QApplication and supplies the event-loop waits. The platform is settled
 * when the application is made, so qtTestAppOnXvfb must come before any other call of qtTestApp.
 */
#include "testing/qt/QtTestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <clocale>

#include "testing/XvfbServer.h"

QApplication& qtTestApp() {
    // Static, because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qt-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        // On Unix the QApplication constructor takes the locale from the environment, so this must
        // follow it; a decimal comma would otherwise reach strtod and printf.
        std::setlocale(LC_NUMERIC, "C");
        return made;
    }();
    return *application;
}

bool qtTestAppOnXvfb(XvfbServer& xvfb, std::string& reason, const std::string& screen,
                     const std::function<void()>& beforeApplication) {
    if (!xvfb.start(reason, screen)) return false;
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (beforeApplication) beforeApplication();
    qtTestApp();
    return true;
}

// An event loop of its own: it sleeps while there is nothing to do, so that
// the interval's CPU time is the program's, not the loop's.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
