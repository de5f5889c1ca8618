/*
 * Runs the chosen window manager or compositor as a child process for as long as the object lives.
 * start checks the name, launches the program and, for a window manager, waits until it has
 * announced itself on the screen.
 */
#include "testing/qt/TestDesktop.h"

#include <QStringList>

#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Windows.h"

TestDesktop::~TestDesktop() {
    if (!m_process) return;
    // Asks first and kills after ten seconds; the last wait lets the process end before its
    // QProcess is destroyed.
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) m_process->kill();
    m_process->waitForFinished();
}

namespace {

QString ChosenDesktop() { return qEnvironmentVariable("ZK_TEST_DESKTOP", QStringLiteral("openbox")); }

}  // namespace

bool TestDesktop::windowManagerChosen() { return ChosenDesktop() == QLatin1String("openbox"); }

bool TestDesktop::start(std::string& reason) {
    m_name = ChosenDesktop();
    QStringList arguments;
    if (m_name == QLatin1String("openbox")) {
        arguments << QStringLiteral("--sm-disable");
    } else if (m_name != QLatin1String("xcompmgr")) {
        reason = "ZK_TEST_DESKTOP names no known desktop: " + m_name.toStdString() + " (openbox, xcompmgr)";
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(m_name, arguments);
    if (!m_process->waitForStarted()) {
        reason = m_name.toStdString() + " does not start (scripts/setup installs it)";
        return false;
    }
    // A started process may not manage windows yet, so this polls for up to 30 seconds; the
    // compositor alone has no such sign to wait for.
    if (hasWindowManager() && !waitUntil([] { return x11windows::windowManagerRuns(); }, 30000)) {
        reason = "openbox started but does not manage the screen";
        return false;
    }
    return true;
}
