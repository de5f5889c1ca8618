/*
 * Packs the per-vertex keys of a triangle record into the second texture set, with absent or
 * mismatched arrays read as 0.
 */
#include "core/engine/wrap/mesh/PatchTexCoords.h"

#include <cstdint>
#include <vector>

namespace ZKSmartUnigine {

namespace {

template <class Array>
std::int64_t ValueAt(const Array& array, std::size_t count, std::size_t k) {
    return array.size() == count ? std::int64_t(array[k]) : 0;
}

}  // namespace

void WritePatchTexCoords(const Unigine::Ptr<Unigine::Mesh>& mesh, const ZKSmartZkg::SZKLGZkgGeoTrangle& tri,
                         int surface) {
    const std::vector<std::uint8_t>& high = tri.outlineCoords;
    const std::vector<std::int32_t>& low = tri.materialIds;
    const std::vector<std::int32_t>& instance = tri.batchIds;
    const std::size_t count = !high.empty() ? high.size() : !low.empty() ? low.size() : instance.size();
    for (std::size_t k = 0; k < count; ++k) {
        // The byte is widened to 64 bits before the shift. High 1 and low 6 give 65536 + 6 =
        // 65542. With a low part up to 65535 the largest key is 16777215, which a float still
        // holds exactly.
        const std::int64_t key = (ValueAt(high, count, k) << 16) + ValueAt(low, count, k);
        mesh->addTexCoord1(Unigine::Math::vec2(float(key), float(ValueAt(instance, count, k))), surface);
    }
}

}  // namespace ZKSmartUnigine
