#pragma once

#include <cstdint>

#include "core/tool/formats/gltf/glTF.h"

namespace ygltf {

// A read-only window on the elements of one accessor, pointing into the
// document's buffer data; it must not outlive the document. An accessor
// without a buffer view or buffer, or whose elements do not all lie inside the
// buffer's data, gives a view that is not valid: its reads give 0. So does an
// accessor with elements and no component type.
class glTFAccessorView {
public:
    // Fails with "invalid vector<T> subscript" when the buffer view or its
    // buffer lies beyond the document's lists.
    static Result<glTFAccessorView> Open(const glTF& document, const glTFAccessor& accessor);

    // A component index is clamped into 0 .. components - 1. Integer component
    // types convert to float, scaled into [-1, 1] or [0, 1] when normalized. A
    // component type without a glTF reading (5124) gives 0.
    float GetFloat(int element, int component) const;
    // As GetFloat, unscaled: floats are truncated toward zero and UNSIGNED_INT
    // keeps its bits.
    std::int32_t GetInt(int element, int component) const;

    // First byte of element 0; null without buffer data.
    const std::uint8_t* data() const { return m_data; }
    int count() const { return m_count; }
    // The buffer view's byteStride, or the packed element size without one.
    int stride() const { return m_stride; }
    int components() const { return m_components; }
    glTFAccessorComponentType componentType() const { return m_componentType; }
    bool normalized() const { return m_normalized; }
    // Every component of elements 0 .. count - 1 lies inside the buffer data.
    bool valid() const { return m_valid; }

private:
    glTFAccessorView(const glTFAccessor& accessor, const glTFBufferView* view, const glTFBuffer* buffer);

    // Address of a component, null when it cannot be read.
    const std::uint8_t* address(int element, int component) const;

    const std::uint8_t* m_data = nullptr;
    int m_count = 0;
    int m_stride = 0;
    int m_components = 0;
    int m_componentSize = 0;
    glTFAccessorComponentType m_componentType = glTFAccessorComponentType::NotSet;
    bool m_normalized = false;
    bool m_valid = false;
};

}  // namespace ygltf
