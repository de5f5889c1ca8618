#pragma once

// The items waiting for a build and the ones the last view chose: items with
// a border box wait in a spatial index and are chosen when the view sees
// them, nearest first; the others wait unconditionally and are chosen by
// every view. A job may build only an item its view chose, once. Not locked:
// the owner's lock is held around every use.
#include <set>
#include <vector>

#include "core/db/base/CZKDBBoxIndex.h"

namespace ZKSmartDB {

template <class T>
class CZKDBBuildSelection
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    bool IsWaiting(T* item) const { return m_index.Contains(item) || m_unconditional.count(item); }
    bool IsIndexed(T* item) const { return m_index.Contains(item); }
    // An empty box leaves the item out of the index.
    void WaitByBox(T* item, const CZKIMBoundingBox& box) { m_index.Insert(item, box); }
    void WaitUnconditionally(T* item) { m_unconditional.insert(item); }
    // An indexed item waits unconditionally from now on.
    void Unbound(T* item)
    {
        if (!m_index.Contains(item))
            return;
        m_index.Remove(item);
        m_unconditional.insert(item);
    }
    // The item no longer waits.
    void Leave(T* item)
    {
        m_index.Remove(item);
        m_unconditional.erase(item);
    }
    // The item no longer waits, and a job chosen for it before cannot build it.
    void Forget(T* item)
    {
        Leave(item);
        m_chosen.erase(item);
    }
    // Whether the last view chose the item; it is not chosen any more.
    bool TakeChosen(T* item) { return m_chosen.erase(item) != 0; }

    // Chooses the unconditional items and the indexed ones the frustum sees,
    // and answers them in the order their jobs go: the unconditional ones,
    // then the seen ones nearest to the eye first.
    std::vector<T*> Choose(const ZKSmartTool::SZKTLFrustum& frustum, const CZKIMPosition& eye)
    {
        std::vector<T*> visible;
        m_index.QueryFrustum(frustum, eye, visible);
        m_chosen.clear();
        m_chosen.insert(visible.begin(), visible.end());
        std::vector<T*> jobs(m_unconditional.begin(), m_unconditional.end());
        m_chosen.insert(jobs.begin(), jobs.end());
        jobs.insert(jobs.end(), visible.begin(), visible.end());
        return jobs;
    }

private:
    CZKDBBoxIndex<T> m_index;
    std::set<T*> m_unconditional;
    std::set<T*> m_chosen;
};

}  // namespace ZKSmartDB
