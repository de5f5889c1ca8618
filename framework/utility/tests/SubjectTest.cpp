/*
 * Checks the observer list of ISubject: calls in order of priority, changes made during a
 * notification, and removal while another thread is inside a call. Subject::send passes a lambda
 * to NotifyObservers, which runs it on the registered observers. In the single-threaded tests
 * these write "name:value" into one list owned by the test, which shows both who was called and in
 * what order. The tests with threads fix their order of steps with a mutex and a condition
 * variable, or just join the workers before counting.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/utility/ISubject.h"

using namespace NWUTILITY;

namespace {

class IEventObserver {
public:
    virtual ~IEventObserver() = default;
    virtual void OnEvent(int value) = 0;
};

class Observer : public IEventObserver {
public:
    // The list is held by reference and written without a lock, so it must outlive the observer
    // and be used by one thread at a time.
    Observer(QString name, QStringList& heard) : m_name(std::move(name)), m_heard(heard) {}
    void OnEvent(int value) override { m_heard << m_name + ":" + QString::number(value); }

private:
    QString m_name;
    QStringList& m_heard;
};

class Subject : public ISubject<IEventObserver> {
public:
    void send(int value) {
        NotifyObservers([value](IEventObserver* observer) { observer->OnEvent(value); });
    }
};

TEST(Subject, NotifiesByAscendingPriorityWithDefaultFive) {
    QStringList heard;
    Observer late("late", heard), byDefault("default", heard), early("early", heard);
    Subject subject;
    subject.send(0);
    EXPECT_TRUE(heard.isEmpty());
    subject.AddObserver(&late, 10);
    subject.AddObserver(&byDefault);
    subject.AddObserver(&early, 1);
    // "early" is already in the list, so this second call changes nothing: it is still called
    // once, at priority 1 and not 20. The null observer below is ignored too.
    subject.AddObserver(&early, 20);
    subject.AddObserver(nullptr);
    subject.send(1);
    EXPECT_EQ(heard, QStringList({"early:1", "default:1", "late:1"}));
}

TEST(Subject, RemovedObserversAndStrangersAreHandled) {
    QStringList heard;
    Observer one("one", heard), two("two", heard), stranger("stranger", heard);
    Subject subject;
    subject.AddObserver(&one);
    subject.AddObserver(&two, 3);
    // This one was never added, and removing it leaves the others as they are.
    subject.RemoveObserver(&stranger);
    subject.RemoveObserver(&one);
    subject.send(2);
    EXPECT_EQ(heard, QStringList({"two:2"}));
    // A removed observer may come back with another priority: at 1 it now goes before "two" at 3.
    subject.AddObserver(&one, 1);
    heard.clear();
    subject.send(3);
    EXPECT_EQ(heard, QStringList({"one:3", "two:3"}));
}

// Adds and removes observers while it is being notified.
class Meddler : public IEventObserver {
public:
    Meddler(Subject& subject, IEventObserver* toRemove, IEventObserver* toAdd, QStringList& heard)
        : m_subject(subject), m_toRemove(toRemove), m_toAdd(toAdd), m_heard(heard) {}
    // Makes all its changes from inside its own call. Removing itself must not wait for that call
    // to end, or the thread would wait for itself.
    void OnEvent(int value) override {
        m_heard << "meddler:" + QString::number(value);
        m_subject.RemoveObserver(m_toRemove);
        m_subject.AddObserver(m_toAdd, 0);
        m_subject.RemoveObserver(this);
    }

private:
    Subject& m_subject;
    IEventObserver* m_toRemove;
    IEventObserver* m_toAdd;
    QStringList& m_heard;
};

TEST(Subject, AddingAndRemovingDuringANotificationTakesEffectSafely) {
    QStringList heard;
    Observer removed("removed", heard), added("added", heard);
    Subject subject;
    Meddler meddler(subject, &removed, &added, heard);
    subject.AddObserver(&meddler, 1);
    subject.AddObserver(&removed, 2);
    subject.send(1);
    // "removed" was still due at priority 2 but is no longer called, and "added" at priority 0 has
    // to wait for the next send.
    EXPECT_EQ(heard, QStringList({"meddler:1"}));
    heard.clear();
    subject.send(2);
    EXPECT_EQ(heard, QStringList({"added:2"}));
}

TEST(Subject, ThreadsAddAndRemoveUnderTheLock) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    QStringList unused;
    std::vector<Observer> observers;
    // All observers are built before the first thread starts, so the vector does not move them
    // while pointers to them are in use.
    observers.reserve(threads * perThread);
    for (int i = 0; i < threads * perThread; ++i) observers.emplace_back(QString::number(i), unused);
    Subject subject;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&subject, &observers, t] {
            for (int i = 0; i < perThread; ++i) {
                // Each thread works on its own 200 observers, so thread 1 has 200 to 399. Only the
                // subject's list is shared between the threads.
                Observer* observer = &observers[size_t(t * perThread + i)];
                subject.AddObserver(observer, i % 7);
                if (i % 2) subject.RemoveObserver(observer);
            }
        });
    for (std::thread& worker : workers) worker.join();
    std::atomic<int> notified{0};
    // Counts the observers without calling OnEvent, so the list "unused" stays untouched.
    subject.NotifyObservers([&notified](IEventObserver*) { ++notified; });
    // Each thread leaves its 100 observers with an even i, so 400 of the 800 remain.
    EXPECT_EQ(notified, threads * perThread / 2);
}

// Runs the function it is given in its call.
class CallingObserver : public IEventObserver {
public:
    explicit CallingObserver(std::function<void()> call) : m_call(std::move(call)) {}
    void OnEvent(int) override { m_call(); }

private:
    std::function<void()> m_call;
};

TEST(Subject, RemovalOnAnotherThreadWaitsForTheRunningCall) {
    std::mutex mutex;
    std::condition_variable changed;
    bool inCall = false;
    bool removed = false;
    bool removedDuringCall = false;
    // The call stays open until it sees "removed" or 300 ms pass. The main thread sets "removed"
    // only after RemoveObserver returns, so a removal that waits for the call lets the time run
    // out and the result stays false. A removal that returned early would be seen here. Waiting
    // releases the mutex, so the main thread can take it meanwhile.
    auto observer = std::make_unique<CallingObserver>([&] {
        std::unique_lock<std::mutex> lock(mutex);
        inCall = true;
        changed.notify_all();
        // Long enough for a removal that does not wait to return.
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return removed; });
        removedDuringCall = removed;
    });
    Subject subject;
    subject.AddObserver(observer.get());
    std::thread notifier([&subject] { subject.send(1); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The removal may start only once the call is running; before that there would be nothing
        // for it to wait for.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return inCall; }));
    }
    subject.RemoveObserver(observer.get());
    {
        std::lock_guard<std::mutex> lock(mutex);
        removed = true;
        changed.notify_all();
    }
    // Deleting the observer straight after its removal relies on that wait: the notifying thread
    // must be done with it by now.
    observer.reset();
    notifier.join();
    // Read without the lock, which is fine because the thread that wrote it has been joined.
    EXPECT_FALSE(removedDuringCall) << "RemoveObserver returned while the observer was being called";
}

// Two notifications on two threads, each removing the observer the other is
// calling: each removal waiting for the other's call would never end. The
// removal begun first still waits for the other call; the later one does not.
TEST(Subject, NotificationsRemovingEachOthersObserverBothEnd) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int inCall = 0;
        bool callEnded[2] = {false, false};
        bool removalEndedDuringOtherCall[2] = {false, false};
        Subject subject;
        std::unique_ptr<CallingObserver> observers[2];
    };
    // Leaked when the threads hang, so that nothing they use goes away.
    auto shared = std::make_shared<Shared>();
    Shared* s = shared.get();
    for (int i = 0; i < 2; ++i)
        s->observers[i] = std::make_unique<CallingObserver>([s, i] {
            {
                std::unique_lock<std::mutex> lock(s->mutex);
                ++s->inCall;
                s->changed.notify_all();
                // Neither call goes on until both are running, so each removal below is aimed at
                // an observer that is being called.
                s->changed.wait(lock, [s] { return s->inCall == 2; });
            }
            // The mutex is not held here. A removal waiting with it locked would keep the other
            // call from ever reaching its end.
            s->subject.RemoveObserver(s->observers[1 - i].get());
            std::lock_guard<std::mutex> lock(s->mutex);
            // If removal 1 is the later one, it returns while call 0 is still in its own removal,
            // so callEnded[0] is false and entry 1 becomes true. Call 1 then ends, removal 0
            // returns, finds callEnded[1] true and stores false.
            s->removalEndedDuringOtherCall[i] = !s->callEnded[1 - i];
            s->callEnded[i] = true;
        });
    for (const auto& observer : s->observers) s->subject.AddObserver(observer.get());
    std::future<void> notifications[2];
    for (int i = 0; i < 2; ++i)
        notifications[i] = std::async(std::launch::async, [s, i] {
            // Both observers are in the list, but each notification calls only its own, so every
            // observer is called by one thread.
            s->subject.NotifyObservers([only = s->observers[i].get()](IEventObserver* observer) {
                if (observer == only) observer->OnEvent(1);
            });
        });
    // One deadline serves both futures, so the test waits 30 seconds in total and not for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::future<void>& notification : notifications)
        if (notification.wait_until(deadline) != std::future_status::ready) {
            new std::shared_ptr<Shared>(shared);
            // The destructor of a future from std::async waits for its task. Moving both to the
            // heap and never deleting them lets the test return and report the failure although
            // the threads hang.
            for (std::future<void>& hanging : notifications) new std::future<void>(std::move(hanging));
            FAIL() << "the removals wait for each other";
        }
    EXPECT_NE(s->removalEndedDuringOtherCall[0], s->removalEndedDuringOtherCall[1])
        << "exactly the later removal ends while the other observer is still being called";
}

}  // namespace
