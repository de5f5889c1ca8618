/*
 * Reads single components of an accessor as float or 32-bit integer, whatever type is stored. Open
 * follows the indices from accessor to buffer view to buffer, and the constructor checks once that
 * the last element fits into the buffer's bytes. GetFloat and GetInt rely on that check through
 * address(), and return 0 where it gives null. The view points into the buffer's data, so the
 * document must outlive it and the data must not be resized meanwhile.
 */
#include "core/tool/formats/gltf/glTFAccessorView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ygltf {
namespace {

// A type that is not set gives 0, which makes the element size 0 and keeps a view with elements
// from being valid.
int componentsOf(glTFAccessorType type) {
    switch (type) {
        case glTFAccessorType::Scalar: return 1;
        case glTFAccessorType::Vec2: return 2;
        case glTFAccessorType::Vec3: return 3;
        case glTFAccessorType::Vec4: return 4;
        case glTFAccessorType::Mat2: return 4;
        case glTFAccessorType::Mat3: return 9;
        case glTFAccessorType::Mat4: return 16;
        default: return 0;
    }
}

// Bytes per component: a Vec3 of Float takes 3 * 4 = 12 bytes per element. Codes outside the
// enumeration, such as 5124, give 0.
int componentSizeOf(glTFAccessorComponentType type) {
    switch (type) {
        case glTFAccessorComponentType::Byte:
        case glTFAccessorComponentType::UnsignedByte: return 1;
        case glTFAccessorComponentType::Short:
        case glTFAccessorComponentType::UnsignedShort: return 2;
        case glTFAccessorComponentType::UnsignedInt:
        case glTFAccessorComponentType::Float: return 4;
        default: return 0;
    }
}

template <typename T>
T load(const std::uint8_t* address) {
    T value;
    // Copied bytewise because offsets and strides come from the file, so the address need not be
    // aligned for T.
    std::memcpy(&value, address, sizeof value);
    return value;
}

// Normalized signed values reach -1 one step early (-128 / 127 < -1).
float signedNormalized(double value, double maximum) {
    return static_cast<float>(std::max(value / maximum, -1.0));
}

// Truncation toward zero, held inside the 32-bit range (NaN gives 0).
std::int32_t truncatedFloat(float value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    // The largest 32-bit integer, 2147483647, has no exact float, so the test is against
    // 2147483648; converting that value or more would be undefined.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

// An accessor without a buffer view is not an error: find gives null for -1 and the buffer stays
// null as well. An index beyond either list comes back as a failure.
Result<glTFAccessorView> glTFAccessorView::Open(const glTF& document, const glTFAccessor& accessor) {
    const Result<glTFBufferView*> view = document.find<glTFBufferView>(accessor.bufferView);
    if (!view) return view.status();
    const Result<glTFBuffer*> buffer =
        view.value() ? document.find<glTFBuffer>(view.value()->buffer) : Result<glTFBuffer*>(nullptr);
    if (!buffer) return buffer.status();
    return glTFAccessorView(accessor, view.value(), buffer.value());
}

glTFAccessorView::glTFAccessorView(const glTFAccessor& accessor, const glTFBufferView* view,
                                   const glTFBuffer* buffer)
    : m_count(accessor.count),
      m_components(componentsOf(accessor.type)),
      m_componentSize(componentSizeOf(accessor.componentType)),
      m_componentType(accessor.componentType),
      m_normalized(accessor.normalized) {
    const int elementSize = m_componentSize * m_components;
    // A byteStride of 0 means tightly packed elements.
    m_stride = view && view->byteStride != 0 ? view->byteStride : elementSize;
    // Past this point `view` is not null, because Open looks for a buffer only when there is a
    // view.
    if (!buffer) return;

    // Added in 64 bits, since the sum of two large int offsets could overflow.
    const long long offset = static_cast<long long>(view->byteOffset) + accessor.byteOffset;
    const long long size = static_cast<long long>(buffer->data.size());
    if (offset < 0 || offset > size) return;
    m_data = buffer->data.data() + offset;
    const long long available = size - offset;
    // The last element needs just its own size, not a full stride: 3 elements of 12 bytes with
    // stride 16 need 2 * 16 + 12 = 44 bytes, not 48. A count of 0 is valid, a negative one is not.
    m_valid = m_count == 0 ||
              (m_count > 0 && m_stride > 0 && elementSize > 0 &&
               static_cast<long long>(m_count - 1) * m_stride + elementSize <= available);
}

const std::uint8_t* glTFAccessorView::address(int element, int component) const {
    if (!m_valid || element < 0 || element >= m_count) return nullptr;
    // A component out of range is moved to the nearest one, so component 3 of a Vec2 reads
    // component 1. Having passed the test above, the view has at least one component, which keeps
    // the bounds in order.
    component = std::clamp(component, 0, m_components - 1);
    return m_data + static_cast<std::ptrdiff_t>(element) * m_stride +
           static_cast<std::ptrdiff_t>(component) * m_componentSize;
}

float glTFAccessorView::GetFloat(int element, int component) const {
    const std::uint8_t* at = address(element, component);
    if (!at) return 0;
    switch (m_componentType) {
        case glTFAccessorComponentType::Byte:
            return m_normalized ? signedNormalized(load<std::int8_t>(at), 127.0) : load<std::int8_t>(at);
        case glTFAccessorComponentType::UnsignedByte:
            // Normalized 51 gives 51 / 255 = 0.2; without the flag it stays 51.
            return m_normalized ? static_cast<float>(load<std::uint8_t>(at) / 255.0) : load<std::uint8_t>(at);
        case glTFAccessorComponentType::Short:
            return m_normalized ? signedNormalized(load<std::int16_t>(at), 32767.0) : load<std::int16_t>(at);
        case glTFAccessorComponentType::UnsignedShort:
            return m_normalized ? static_cast<float>(load<std::uint16_t>(at) / 65535.0) : load<std::uint16_t>(at);
        case glTFAccessorComponentType::UnsignedInt:
            return m_normalized ? signedNormalized(load<std::uint32_t>(at), 2147483647.0)
                                : static_cast<float>(load<std::uint32_t>(at));
        case glTFAccessorComponentType::Float: return load<float>(at);
        default: return 0;
    }
}

// Ignores the normalized flag and returns the stored number, so a normalized byte of 127 gives 127
// here and 1.0 from GetFloat.
std::int32_t glTFAccessorView::GetInt(int element, int component) const {
    const std::uint8_t* at = address(element, component);
    if (!at) return 0;
    switch (m_componentType) {
        case glTFAccessorComponentType::Byte: return load<std::int8_t>(at);
        case glTFAccessorComponentType::UnsignedByte: return load<std::uint8_t>(at);
        case glTFAccessorComponentType::Short: return load<std::int16_t>(at);
        case glTFAccessorComponentType::UnsignedShort: return load<std::uint16_t>(at);
        // Values above 2147483647 turn negative: 4294967295 comes back as -1.
        case glTFAccessorComponentType::UnsignedInt: return static_cast<std::int32_t>(load<std::uint32_t>(at));
        case glTFAccessorComponentType::Float: return truncatedFloat(load<float>(at));
        default: return 0;
    }
}

}  // namespace ygltf
