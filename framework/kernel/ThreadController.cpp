/*
 * Gives each work its own QThread and a ThreadWorker living on it, and returns to the controller's
 * thread to run the completion. The worker's doWork runs the function, sends a queued workFinished
 * and ends the thread's event loop; onWorkFinished then drops both table entries and calls the
 * completion. The two maps are touched on the controller's thread alone, so they need no lock.
 * Removing a completion from its map is how the other methods keep it from running.
 */
#include "framework/kernel/ThreadController.h"

#include <QMetaType>

namespace QORA {

namespace {

// The pointer is null once a finished thread has deleted itself.
bool isRunning(const QPointer<QThread>& thread) { return thread && thread->isRunning(); }

// Asks the thread's work to stop and its event loop to end.
void stop(QThread* thread) {
    thread->requestInterruption();
    thread->quit();
}

void stopAndWait(QThread* thread) {
    stop(thread);
    thread->wait();
}

}  // namespace

ThreadController* ThreadController::getInstance() {
    static ThreadController controller;
    return &controller;
}

// A queued signal stores its arguments through Qt's meta-type system, which has to know uint64_t
// by the name that workFinished uses.
ThreadController::ThreadController() { qRegisterMetaType<uint64_t>("uint64_t"); }

// No thread outlives the controller.
ThreadController::~ThreadController() {
    for (const auto& entry : m_threads) {
        if (!entry.second) continue;
        stopAndWait(entry.second);
        delete entry.second.data();
    }
    m_threads.clear();
    m_completions.clear();
}

uint64_t ThreadController::work(const std::function<bool()>& work, const std::function<void(bool)>& done) {
    auto* thread = new QThread();
    const uint64_t id = ++m_lastId;
    auto* worker = new ThreadWorker(id, work);
    m_threads[id] = thread;
    m_completions[id] = done;
    // Moved before the thread starts, so that the started signal runs doWork on the new thread and
    // not on the controller's.
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::started, worker, &ThreadWorker::doWork);
    connect(worker, &ThreadWorker::workFinished, this, &ThreadController::onWorkFinished, Qt::QueuedConnection);
    thread->start();
    return id;
}

void ThreadWorker::doWork() {
    const bool ok = m_work();
    emit workFinished(ok, m_id);
    // The thread ends with its work, so that waiting for it is waiting for the work.
    QThread::currentThread()->quit();
}

void ThreadController::onWorkFinished(bool ok, uint64_t id) {
    const auto thread = m_threads.find(id);
    if (thread != m_threads.end()) {
        // The worker sends its signal before it ends the event loop, so the thread may still be
        // winding down here; the work itself has returned.
        if (isRunning(thread->second)) stopAndWait(thread->second);
        m_threads.erase(thread);
    }
    const auto completion = m_completions.find(id);
    if (completion == m_completions.end()) return;
    // Taken out of the map before the call, so a completion may start or drop works without
    // disturbing the function that is running.
    const std::function<void(bool)> done = std::move(completion->second);
    m_completions.erase(completion);
    done(ok);
}

void ThreadController::quit(uint64_t id) {
    // With the completion gone, the workFinished that arrives later still removes the thread's
    // entry but calls nothing.
    m_completions.erase(id);
    const auto thread = m_threads.find(id);
    if (thread != m_threads.end() && isRunning(thread->second)) stopAndWait(thread->second);
}

void ThreadController::wait(uint64_t id) {
    const auto thread = m_threads.find(id);
    if (thread != m_threads.end() && isRunning(thread->second)) thread->second->wait();
}

void ThreadController::quitAll() {
    m_completions.clear();
    // Stops and waits for one thread after the other, so the interruption request reaches a later
    // work when the earlier ones have returned.
    for (const auto& entry : m_threads)
        if (isRunning(entry.second)) stopAndWait(entry.second);
    m_threads.clear();
}

void ThreadController::cancle(uint64_t id) {
    const auto thread = m_threads.find(id);
    if (thread != m_threads.end() && isRunning(thread->second)) stop(thread->second);
    m_completions.erase(id);
}

QList<uint64_t> ThreadController::getAllWorkId() const {
    QList<uint64_t> ids;
    for (const auto& entry : m_threads) ids.append(entry.first);
    return ids;
}

}  // namespace QORA
