#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <string>

// The desktop a window test runs its programs on, on the X server named by
// DISPLAY, chosen by ZK_TEST_DESKTOP: "openbox" (the default: a window
// manager without a compositor, as many desktops run) or "xcompmgr" (a
// compositor without a window manager). Ended when this goes.
class TestDesktop {
public:
    TestDesktop() = default;
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // Whether ZK_TEST_DESKTOP names a desktop with a window manager, before one starts.
    static bool windowManagerChosen();
    // False, with the reason, when the desktop's program is missing or does not come up.
    bool start(std::string& reason);
    // "openbox" or "xcompmgr".
    const QString& name() const { return m_name; }
    bool hasWindowManager() const { return m_name == QLatin1String("openbox"); }

private:
    QString m_name;
    std::unique_ptr<QProcess> m_process;
};
