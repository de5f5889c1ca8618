#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <cstdint>
#include <functional>
#include <map>

namespace QORA {

// Runs each work on a thread of its own under a 64-bit id; the completion
// runs on the controller's thread (the main thread). All calls come from that
// thread.
//
// Ending a work is cooperative: quit, cancle and quitAll drop the completion,
// ask the thread's work to stop (QThread::isInterruptionRequested) and end the
// thread's event loop; a thread ends when its work function returns, never by
// force, so it leaves no lock held and no data half written. The waits are
// as long as the work: a long work asks isInterruptionRequested, or a flag of
// its own, often.
class ThreadController : public QObject {
    Q_OBJECT

public:
    static ThreadController* getInstance();
    ~ThreadController() override;

    // Both functions must be callable. Ids start at 1 and are never reused.
    uint64_t work(const std::function<bool()>& work, const std::function<void(bool)>& done);
    // Drops the completion and waits until the work has returned.
    void quit(uint64_t id);
    // Waits until the work has returned; its completion still runs, from this
    // thread's event loop.
    void wait(uint64_t id);
    // Drops every completion and waits until every work has returned.
    void quitAll();
    // Drops the completion and asks the work to stop, without waiting; the id
    // stays listed until the work has returned.
    void cancle(uint64_t id);
    // The ids of works whose threads are still known, ascending.
    QList<uint64_t> getAllWorkId() const;

public slots:
    void onWorkFinished(bool ok, uint64_t id);

private:
    ThreadController();

    uint64_t m_lastId = 0;
    // A thread deletes itself once it has finished.
    std::map<uint64_t, QPointer<QThread>> m_threads;
    std::map<uint64_t, std::function<void(bool)>> m_completions;
};

// The object that runs one work on the controller's thread for it.
class ThreadWorker : public QObject {
    Q_OBJECT

public:
    ThreadWorker(uint64_t id, const std::function<bool()>& work) : m_id(id), m_work(work) {}

public slots:
    void doWork();

signals:
    void workFinished(bool ok, uint64_t id);

private:
    uint64_t m_id;
    std::function<bool()> m_work;
};

}  // namespace QORA
