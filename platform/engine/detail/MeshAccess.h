/*
 * Looks up surfaces, bones, animations and entries of per-surface lists by number, and logs a
 * refusal under the caller's method name when a number is out of range. The list helpers resolve
 * the surface first and get() builds on item(), so one bad number is logged once and comes back as
 * null, 0 or a default value. Constness is cast away to reach data(), so whoever passes a const
 * Mesh must not write through the returned pointer.
 */
#pragma once

#include "platform/engine/Mesh.h"
#include "platform/engine/detail/InRange.h"
#include "platform/engine/detail/MeshData.h"

namespace Unigine {
namespace detail {

// Surface and item access with the logged refusals, shared by the members.
struct MeshAccess {
    static void copy(const Mesh& from, Mesh& to) { to.data() = const_cast<Mesh&>(from).data(); }
    static const MeshData& data(const Mesh& mesh) { return const_cast<Mesh&>(mesh).data(); }
    // The pointer aims into the surfaces vector, so it holds only until a surface is added or
    // removed.
    static MeshSurface* surface(const Mesh& mesh, int s, const char* what) {
        auto& surfaces = const_cast<Mesh&>(mesh).data().surfaces;
        if (inRange(surfaces, s)) return &surfaces[size_t(s)];
        Log::error("Mesh::%s(): bad surface number %d\n", what, s);
        return nullptr;
    }
    template <class T>
    static int add(Mesh& mesh, std::vector<T> MeshSurface::*list, const T& value, int s, const char* what) {
        MeshSurface* found = surface(mesh, s, what);
        if (!found) return 0;
        (found->*list).push_back(value);
        return 1;
    }
    template <class T>
    static int count(const Mesh& mesh, std::vector<T> MeshSurface::*list, int s, const char* what) {
        // A result of 0 means an empty list or a refused surface; only the log tells them apart.
        const MeshSurface* found = surface(mesh, s, what);
        return found ? int((found->*list).size()) : 0;
    }
    template <class T>
    static T* item(const Mesh& mesh, std::vector<T> MeshSurface::*list, int num, int s, const char* what) {
        MeshSurface* found = surface(mesh, s, what);
        if (!found) return nullptr;
        if (inRange(found->*list, num)) return &(found->*list)[size_t(num)];
        Log::error("Mesh::%s(): bad number %d in surface %d\n", what, num, s);
        return nullptr;
    }
    template <class T>
    static T get(const Mesh& mesh, std::vector<T> MeshSurface::*list, int num, int s, const char* what) {
        // A refused number yields T(), which a caller can't tell from a stored default value.
        const T* found = item(mesh, list, num, s, what);
        return found ? *found : T();
    }
    template <class T>
    static MeshAnimation* animation(const T& mesh, int a, const char* what) {
        auto& animations = const_cast<Mesh&>(mesh).data().animations;
        if (inRange(animations, a)) return &animations[size_t(a)];
        Log::error("Mesh::%s(): bad animation number %d\n", what, a);
        return nullptr;
    }
    static MeshBone* bone(const Mesh& mesh, int b, const char* what) {
        auto& bones = const_cast<Mesh&>(mesh).data().bones;
        if (inRange(bones, b)) return &bones[size_t(b)];
        Log::error("Mesh::%s(): bad bone number %d\n", what, b);
        return nullptr;
    }
};

}  // namespace detail
}  // namespace Unigine
