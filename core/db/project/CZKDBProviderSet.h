#pragma once

// The streaming providers that follow the camera, and those still reading
// their service before they join: a provider starts outside the lock, so
// that passes over the others go on meanwhile, and one removed while it
// starts does not join. Passes are counted, each with whether a provider was
// still loading after it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

namespace ZKSmartDB {

template <class T>
class CZKDBProviderSet
{
public:
    struct SPasses
    {
        std::uint64_t done = 0;
        bool loading = false;
    };

    // False when the provider has joined or is starting already.
    bool BeginStart(T* provider)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_joined.count(provider) && m_starting.insert(provider).second;
    }

    void FinishStart(T* provider)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_starting.erase(provider))
            m_joined.insert(provider);
    }

    void Remove(T* provider)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_joined.erase(provider);
        m_starting.erase(provider);
    }

    // Visits each joined provider under the lock; visit answers whether it is still loading.
    template <class Visit>
    void Pass(Visit visit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool loading = false;
        for (T* provider : m_joined)
            loading = visit(provider) || loading;
        // The state first: a reader that sees the new count sees this pass's state or a later one.
        m_loading.store(loading);
        m_passes.fetch_add(1);
    }

    // Loading also while a provider is starting.
    SPasses Passes()
    {
        SPasses passes;
        passes.done = m_passes.load();
        std::lock_guard<std::mutex> lock(m_mutex);
        passes.loading = m_loading.load() || !m_starting.empty();
        return passes;
    }

private:
    std::mutex m_mutex;
    std::set<T*> m_joined;
    std::set<T*> m_starting;
    std::atomic<bool> m_loading{false};
    std::atomic<std::uint64_t> m_passes{0};
};

}  // namespace ZKSmartDB
