#pragma once

#include <QMap>
#include <QSet>

#include <mutex>

namespace NWUTILITY {

// The observer list of a manager: observers of interface T, each once, grouped
// by priority and notified in ascending priority (within one priority in no
// defined order). Adding and removing lock; they may come from any thread.
// Notification walks a snapshot on the caller's thread (the thread that owns
// the observers): an observer added during a notification is first notified
// the next time, one removed during it is not called any more. Observers are
// borrowed, never deleted.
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
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_observers.remove(observer)) return;
        for (auto group = m_byPriority.begin(); group != m_byPriority.end(); ++group)
            if (group->remove(observer)) break;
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
            for (T* observer : group)
                if (isAttached(observer)) f(observer);
    }

private:
    bool isAttached(T* observer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_observers.contains(observer);
    }

    QSet<T*> m_observers;
    QMap<int, QSet<T*>> m_byPriority;
    std::mutex m_mutex;
};

}  // namespace NWUTILITY
