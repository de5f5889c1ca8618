#pragma once

#include <QMap>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace NWUTILITY {

// The observer list of a manager: observers of interface T, each once, grouped
// by priority and notified in ascending priority (within one priority in no
// defined order). Adding and removing lock; they may come from any thread.
// Notification walks a snapshot on the caller's thread: an observer added
// during a notification is first notified the next time, one removed during it
// is not called any more. Removal waits while another thread is calling the
// observer, so that once RemoveObserver returns the observer may be destroyed;
// an observer may remove itself from its own call. A removal does not wait for
// a call on a thread that waits, in a removal begun earlier, for a call running
// on the remover's thread (two notifications removing each other's observer):
// neither wait could end, so the later removal returns while that call is held
// in its own removal. As with joining a thread, the remover must not hold a
// lock that the observer's call takes. Observers are borrowed, never deleted.
template <class T>
class ISubject {
public:
    virtual ~ISubject() = default;

    // An observer already attached keeps its first priority.
    void AddObserver(T* observer, int priority = 5) {
        if (!observer) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_observers.contains(observer)) return;
        m_byPriority[priority].insert(observer);
        m_observers.insert(observer);
    }

    void RemoveObserver(T* observer) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_observers.remove(observer)) return;
        for (auto group = m_byPriority.begin(); group != m_byPriority.end(); ++group)
            if (group->remove(observer)) break;
        m_waiting.push_back({observer, std::this_thread::get_id(), ++m_removals});
        const Running self = m_waiting.back();
        m_callEnded.wait(lock, [&] { return !mustWaitFor(self); });
        m_waiting.erase(std::find_if(m_waiting.begin(), m_waiting.end(),
                                     [&](const Running& removal) { return removal.order == self.order; }));
        // Later removals that passed over this thread's calls while it waited wait for them now.
        m_callEnded.notify_all();
    }

    // Calls f(T*) for every attached observer.
    template <class F>
    void NotifyObservers(F&& f) {
        QMap<int, QSet<T*>> snapshot;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            snapshot = m_byPriority;
        }
        for (const QSet<T*>& group : snapshot)
            for (T* observer : group) {
                Call call(*this, observer);
                if (call.attached) f(observer);
            }
    }

private:
    // A call under way, or a removal waiting (order: when it began).
    struct Running {
        T* observer;
        std::thread::id thread;
        unsigned long long order = 0;
    };

    // Registers the call while the observer is attached, until it returns.
    struct Call {
        Call(ISubject& subject, T* observer) : subject(subject) {
            std::lock_guard<std::mutex> lock(subject.m_mutex);
            attached = subject.m_observers.contains(observer);
            if (attached) subject.m_running.push_back({observer, std::this_thread::get_id()});
        }
        ~Call() {
            if (!attached) return;
            {
                std::lock_guard<std::mutex> lock(subject.m_mutex);
                const std::thread::id self = std::this_thread::get_id();
                for (auto it = subject.m_running.rbegin(); it != subject.m_running.rend(); ++it)
                    if (it->thread == self) {
                        subject.m_running.erase(std::next(it).base());
                        break;
                    }
            }
            subject.m_callEnded.notify_all();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        ISubject& subject;
        bool attached = false;
    };

    // Whether the removal must still wait: a call of its observer runs on
    // another thread that does not wait, in an earlier removal, for this one.
    bool mustWaitFor(const Running& removal) const {
        return std::any_of(m_running.begin(), m_running.end(), [&](const Running& call) {
            return call.observer == removal.observer && call.thread != removal.thread &&
                   !waitsFor(call.thread, removal, {});
        });
    }

    // Whether the thread is held, directly or through other waiting threads, by
    // a removal begun before the given one that waits for a call on its thread.
    bool waitsFor(std::thread::id thread, const Running& removal, std::vector<std::thread::id> seen) const {
        seen.push_back(thread);
        for (const Running& waiting : m_waiting) {
            if (waiting.thread != thread || waiting.order >= removal.order) continue;
            for (const Running& call : m_running) {
                if (call.observer != waiting.observer || call.thread == thread) continue;
                if (call.thread == removal.thread) return true;
                if (std::find(seen.begin(), seen.end(), call.thread) == seen.end() &&
                    waitsFor(call.thread, removal, seen))
                    return true;
            }
        }
        return false;
    }

    QSet<T*> m_observers;
    QMap<int, QSet<T*>> m_byPriority;
    // The calls under way and the removals waiting for them, on any thread.
    std::vector<Running> m_running;
    std::vector<Running> m_waiting;
    unsigned long long m_removals = 0;
    std::mutex m_mutex;
    std::condition_variable m_callEnded;
};

}  // namespace NWUTILITY
