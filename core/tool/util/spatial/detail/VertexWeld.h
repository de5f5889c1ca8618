#pragma once

#include <cstdint>
#include <vector>

namespace glm::detail {

// Result of welding: `kept` lists, in first-seen order, the input vertex that stands
// for each distinct vertex; `remap` gives every input vertex its distinct number.
struct WeldResult {
    std::vector<uint32_t> kept;
    std::vector<uint32_t> remap;
};

// Merges vertices whose x, y and z each differ by at most 1e-6 and whose ids are
// equal (ids may be null: all 0). A vertex joins the first kept vertex that matches;
// non-finite coordinates never match.
WeldResult WeldVertexList(const float* xyz, const uint32_t* ids, uint32_t count);

}  // namespace glm::detail
