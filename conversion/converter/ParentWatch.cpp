#include "conversion/converter/ParentWatch.h"

#include <unistd.h>

namespace NWConverter {

namespace {

constexpr int kCheckIntervalMs = 500;

}  // namespace

ParentWatch::ParentWatch(pid_t startedBy, QObject* parent) : QObject(parent), m_parent(startedBy) {
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ParentWatch::check);
    m_timer.start();
}

void ParentWatch::check() {
    // A parent of 1 at the start means the one that started it had gone already.
    if (m_parent != 1 && getppid() == m_parent) return;
    m_timer.stop();
    emit parentGone();
}

}  // namespace NWConverter
