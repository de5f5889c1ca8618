/*
 * Queues each work on Qt's global pool and returns its result by a signal with the ThreadPool
 * object as context, so the completion runs on that object's thread.
 */
#include "framework/kernel/ThreadPool.h"

#include <QThreadPool>

namespace QORA {

ThreadPool* ThreadPool::getInstance() {
    static ThreadPool pool;
    return &pool;
}

void ThreadPool::work(const std::function<bool()>& work, const std::function<void(bool)>& done) {
    auto* task = new ThreadObject(work);
    connect(task, &ThreadObject::readyResult, this, [done](bool ok) { done(ok); });
    QThreadPool::globalInstance()->start(task, 0);
}

void ThreadObject::run() { emit readyResult(m_work()); }

}  // namespace QORA
