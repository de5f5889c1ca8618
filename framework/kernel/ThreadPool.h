#pragma once

#include <QObject>
#include <QRunnable>

#include <functional>

namespace QORA {

// Fire-and-forget work on the toolkit's global thread pool; the completion
// runs on the thread that first asked for the pool (the main thread).
class ThreadPool : public QObject {
    Q_OBJECT

public:
    static ThreadPool* getInstance();
    // Both functions must be callable.
    void work(const std::function<bool()>& work, const std::function<void(bool)>& done);

private:
    ThreadPool() = default;
};

// One work of the pool: runs on a pool thread, reports its result, and is
// deleted by the pool.
class ThreadObject : public QObject, public QRunnable {
    Q_OBJECT

public:
    explicit ThreadObject(const std::function<bool()>& work) : m_work(work) { setAutoDelete(true); }
    void run() override;

signals:
    void readyResult(bool ok);

private:
    std::function<bool()> m_work;
};

}  // namespace QORA
