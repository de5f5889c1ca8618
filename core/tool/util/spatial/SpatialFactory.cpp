/*
 * Chooses the narrowest integer types that can hold a primitive's vertex ids and indices, and
 * hides the resulting template instance behind one Spatial interface. Creation scans the source,
 * packs it with the chosen types and builds the tree over the pack. Reading goes the other way: a
 * tag byte selects an empty instance of the right type, which then fills itself from the same
 * archive.
 */
#include "core/tool/util/spatial/SpatialFactory.h"

#include <cstdint>

#include "core/tool/util/spatial/detail/StoredForm.h"

namespace glm {

namespace {

using Spatial = PrimitiveSpatial<double, 0>;
constexpr uint32_t kRunLength = 16;

bool needsWideIds(const FloatPrimitive& source) {
    if (!source.HasVertexIds()) return false;
    // Stops at the first id above 65535, since one is enough to force the wide type.
    for (uint32_t v = 0; v < source.GetVertexCount(); ++v) {
        if (source.GetVertexId(v) > 0xFFFF) return true;
    }
    return false;
}

// 16-bit indices serve only when every vertex number and every run start fits.
bool needsWideIndices(const FloatPrimitive& source, uint32_t verticesPerElement) {
    // Narrow indices take at most 65535 vertices, so 0xFFFF itself never occurs as a vertex
    // number.
    if (source.GetVertexCount() >= 0x10000) return true;
    const uint32_t elements = source.GetIndexCount() / verticesPerElement;
    // Rounds the last element number down to its run: 40 elements give 39 / 16 * 16 = 32. Without
    // the zero check, elements - 1 would wrap around.
    const uint32_t lastRunStart = elements == 0 ? 0 : (elements - 1) / kRunLength * kRunLength;
    return lastRunStart > 0xFFFF;
}

template <typename A, typename I, int N>
std::unique_ptr<Spatial> packInto(const FloatPrimitive& source) {
    auto pack = std::make_unique<PackedPrimitive<A, I>>();
    pack->PackFrom(source);
    // The pack must be filled by now, because the move gives up its ownership.
    auto spatial = std::make_unique<ElementSpatial<PackedPrimitive<A, I>, N>>(std::move(pack));
    spatial->BuildTree();
    return spatial;
}

template <int N>
std::unique_ptr<Spatial> createPacked(const FloatPrimitive& source) {
    const bool wideIds = needsWideIds(source);
    if (needsWideIndices(source, N)) {
        return wideIds ? packInto<unsigned int, unsigned int, N>(source)
                       : packInto<unsigned short, unsigned int, N>(source);
    }
    return wideIds ? packInto<unsigned int, unsigned short, N>(source)
                   : packInto<unsigned short, unsigned short, N>(source);
}

template <typename Member>
std::unique_ptr<Spatial> emptyMember() {
    return std::make_unique<Member>(std::make_unique<typename Member::PrimitiveType>());
}

// Even tags are sums: 8 for triangles, 4 for wide indices, 2 for wide ids, so 14 is triangles with
// both wide. Renumbering them would make stored data open as another type.
std::unique_ptr<Spatial> emptyMemberOfTag(uint8_t tag) {
    switch (tag) {
        case 0:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned short, unsigned short>, 2>>();
        case 2:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned int, unsigned short>, 2>>();
        case 4:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned short, unsigned int>, 2>>();
        case 6:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned int, unsigned int>, 2>>();
        case 7:
            return emptyMember<FloatSegmentSpatial>();
        case 8:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned short, unsigned short>, 3>>();
        case 10:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned int, unsigned short>, 3>>();
        case 12:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned short, unsigned int>, 3>>();
        case 14:
            return emptyMember<ElementSpatial<PackedPrimitive<unsigned int, unsigned int>, 3>>();
        case 15:
            return emptyMember<FloatTriangleSpatial>();
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<Spatial> CreateSegmentSpatial(const FloatPrimitive& source) {
    return createPacked<2>(source);
}

std::unique_ptr<Spatial> CreateTriangleSpatial(const FloatPrimitive& source) {
    return createPacked<3>(source);
}

std::unique_ptr<Spatial> ReadStoredSpatial(SpatialArchive& archive) {
    if (!archive.reader || !archive.source || archive.writer) return nullptr;
    uint8_t tag = 0;
    {
        detail::StoredFormReader in(*archive.reader, *archive.source);
        if (!in.Byte(tag)) return nullptr;
    }
    std::unique_ptr<Spatial> spatial = emptyMemberOfTag(tag);
    // A failed read destroys the partly filled object, so callers get a complete one or null.
    if (!spatial || !spatial->Serialize(archive)) return nullptr;
    return spatial;
}

}  // namespace glm
