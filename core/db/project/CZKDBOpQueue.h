#pragma once

// The pending operation of each item by code, in the order the items were
// first queued: an item keeps its place while its code changes and leaves
// when its code becomes 0. Each change of code counts a version, so that
// work done on a copy of an entry outside its owner's lock can tell whether
// the entry changed meanwhile. Not locked: the owner's lock is held around
// every use.
#include <cstdint>
#include <map>
#include <vector>

namespace ZKSmartDB {

template <class T>
class CZKDBOpQueue
{
public:
    static constexpr int kNone = 0;

    // An entry as it stood when it was listed.
    struct SEntry
    {
        T* item = nullptr;
        int code = kNone;
        std::uint64_t version = 0;
    };

    CZKDBOpQueue() = default;
    // The order index points into the entries: a copy would point into the original.
    CZKDBOpQueue(const CZKDBOpQueue&) = delete;
    CZKDBOpQueue& operator=(const CZKDBOpQueue&) = delete;

    int CodeOf(T* item) const
    {
        const auto found = m_entries.find(item);
        return found == m_entries.end() ? kNone : found->second.code;
    }

    void Record(T* item, int code)
    {
        const auto found = m_entries.find(item);
        if (code == kNone) {
            if (found != m_entries.end()) {
                m_order.erase(found->second.order);
                m_entries.erase(found);
            }
            return;
        }
        if (found != m_entries.end()) {
            found->second.code = code;
            ++found->second.version;
            return;
        }
        const std::uint64_t order = m_nextOrder++;
        const auto added = m_entries.emplace(item, SState{code, order, 0}).first;
        m_order.emplace(order, added);
    }

    // The entries whose code isDue accepts, in queue order.
    template <class IsDue>
    std::vector<SEntry> Listed(IsDue isDue) const
    {
        std::vector<SEntry> listed;
        for (const auto& [order, entry] : m_order) {
            const SState& state = entry->second;
            if (isDue(state.code))
                listed.push_back({entry->first, state.code, state.version});
        }
        return listed;
    }

    // Whether the item still has the listed code and no change since.
    bool IsUnchanged(const SEntry& entry) const
    {
        const auto found = m_entries.find(entry.item);
        return found != m_entries.end() && found->second.code == entry.code &&
               found->second.version == entry.version;
    }

    bool Has(int code) const
    {
        for (const auto& entry : m_entries)
            if (entry.second.code == code)
                return true;
        return false;
    }

    std::size_t Size() const { return m_entries.size(); }

private:
    struct SState
    {
        int code = kNone;
        std::uint64_t order = 0;
        std::uint64_t version = 0;
    };

    using Entries = std::map<T*, SState>;

    Entries m_entries;
    // The key stays with an entry until the entry goes; the entry is reached
    // without a look-up, since a frame lists every entry.
    std::map<std::uint64_t, typename Entries::iterator> m_order;
    std::uint64_t m_nextOrder = 1;
};

}  // namespace ZKSmartDB
