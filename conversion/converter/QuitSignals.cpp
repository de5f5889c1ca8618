/*
 * Carries a Unix signal into Qt's event loop through a pipe: the handler writes one byte, the
 * notifier wakes the loop, and onReadable empties the pipe before it emits quitRequested. The
 * handler is static and finds the pipe only through writeEnd.
 */
#include "conversion/converter/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace NWConverter {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, which may only make async-signal-safe calls.
volatile sig_atomic_t writeEnd = -1;

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the drain loop in
    // onReadable ends once nothing is left.
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = &QuitSignals::onSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (m_pipe[0] < 0) return;
    // The default actions come back first, so that no later signal starts the handler while the
    // pipe is taken down.
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    writeEnd = -1;
    m_notifier.reset();
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void QuitSignals::onSignal(int) {
    const int fd = writeEnd;
    if (fd < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
}

void QuitSignals::onReadable() {
    char bytes[16];
    while (read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit quitRequested();
}

}  // namespace NWConverter
