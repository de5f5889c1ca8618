/*
 * Owns a thread and its worker, and ends the thread through the worker's own event queue, so calls
 * posted earlier still run.
 */
#include "conversion/client/ConvertWorkerThread.h"

#include "conversion/client/CConvertWorker.h"

namespace VXMConvertCommon {

ConvertWorkerThread::ConvertWorkerThread() : m_worker(new CConvertWorker) {
}

ConvertWorkerThread::~ConvertWorkerThread() {
    // A thread that never ran emits no finished signal, so the worker is deleted directly.
    if (!m_started) {
        delete m_worker;
        return;
    }
    Quit();
    m_thread.wait();
}

void ConvertWorkerThread::Start() {
    if (m_started) return;
    m_started = true;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

void ConvertWorkerThread::Quit() {
    if (!m_thread.isRunning()) return;
    QThread* thread = &m_thread;
    QMetaObject::invokeMethod(m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
}

}  // namespace VXMConvertCommon
