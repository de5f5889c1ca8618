#pragma once

#include <cstdint>

namespace Unigine {
namespace detail {

struct MeshData;

// The triangles an object draws; the revision changes whenever they do.
struct DrawGeometry {
    const MeshData* mesh = nullptr;
    uint64_t revision = 0;
};

// Revisions are unique over the process, so a new object never matches an old one.
inline uint64_t nextDrawRevision() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace detail
}  // namespace Unigine
