#pragma once

// What the project manager saves of one kind of object (projects,
// components, assemblies): the objects created and changed since the last
// save, and the removed ones by GUID with the project they left and whether
// they were created or changed before, so that a recovery puts them back.
#include <atomic>
#include <cstdint>
#include <map>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

// Epochs are unique across groups and managers, so that no object meets an
// epoch it remembers by chance.
inline std::uint64_t NextChangeEpoch()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

template <class T>
struct CZKDBChangeGroup
{
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    std::map<SZKFTGuid, T*> created;
    std::map<SZKFTGuid, T*> changed;
    std::map<SZKFTGuid, SZKFTGuid> removed;  // to the project at removal
    std::map<SZKFTGuid, int> origin;         // 1 created, 2 changed, 0 neither
    // Changes whenever an entry of created or changed is dropped or replaced
    // other than by Mark: an object marked in the current epoch is marked
    // still.
    std::uint64_t epoch = NextChangeEpoch();

    // A created object stays created.
    void Mark(const SZKFTGuid& guid, T* object);
    // Drops the created and changed entries that keep(object) refuses.
    template <class Keep>
    void KeepMarks(Keep keep);
    void Create(const SZKFTGuid& guid, T* object);
    void Remove(const SZKFTGuid& guid, const SZKFTGuid& proj);
    // False when the GUID was not removed.
    bool Recover(const SZKFTGuid& guid, T* object);
    void Forget(const SZKFTGuid& guid);
    void Clear();
};

template <class T>
inline void CZKDBChangeGroup<T>::Mark(const SZKFTGuid& guid, T* object)
{
    const auto created = this->created.find(guid);
    if (created != this->created.end())
        created->second = object;
    else
        changed[guid] = object;
}

template <class T>
template <class Keep>
inline void CZKDBChangeGroup<T>::KeepMarks(Keep keep)
{
    epoch = NextChangeEpoch();
    for (auto* group : {&created, &changed})
        for (auto it = group->begin(); it != group->end();)
            it = keep(it->second) ? std::next(it) : group->erase(it);
}

template <class T>
inline void CZKDBChangeGroup<T>::Create(const SZKFTGuid& guid, T* object)
{
    epoch = NextChangeEpoch();
    changed.erase(guid);
    created[guid] = object;
}

template <class T>
inline void CZKDBChangeGroup<T>::Remove(const SZKFTGuid& guid, const SZKFTGuid& proj)
{
    epoch = NextChangeEpoch();
    removed[guid] = proj;
    if (created.erase(guid))
        origin[guid] = 1;
    else if (changed.erase(guid))
        origin[guid] = 2;
    else
        origin[guid] = 0;
}

template <class T>
inline bool CZKDBChangeGroup<T>::Recover(const SZKFTGuid& guid, T* object)
{
    epoch = NextChangeEpoch();
    if (!removed.erase(guid))
        return false;
    const auto found = origin.find(guid);
    if (found == origin.end())
        return true;
    if (found->second == 1)
        created[guid] = object;
    else if (found->second == 2)
        changed[guid] = object;
    origin.erase(found);
    return true;
}

template <class T>
inline void CZKDBChangeGroup<T>::Forget(const SZKFTGuid& guid)
{
    epoch = NextChangeEpoch();
    created.erase(guid);
    changed.erase(guid);
    removed.erase(guid);
    origin.erase(guid);
}

template <class T>
inline void CZKDBChangeGroup<T>::Clear()
{
    epoch = NextChangeEpoch();
    created.clear();
    changed.clear();
    removed.clear();
    origin.clear();
}

}  // namespace ZKSmartDB
