/*
 * Defines vectors of two, three and four components and the arithmetic on them. The operators are
 * templates open only to types that IsVector marks, and the component-wise ones pass a small
 * lambda to eachComponent(), which loops up to SIZE through operator[]. Compound operators,
 * length() and normalize() are built on those basic ones, so a change to a basic operator reaches
 * them too.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Unigine {
namespace Math {

template <class T>
struct TVec2 {
    using value_type = T;
    static constexpr int SIZE = 2;
    T x = 0, y = 0;
    constexpr TVec2() = default;
    constexpr TVec2(T x_, T y_) : x(x_), y(y_) {}
    // Explicit, so that a plain number doesn't turn into a vector unnoticed.
    constexpr explicit TVec2(T v) : x(v), y(v) {}
    template <class U>
    constexpr explicit TVec2(const TVec2<U>& v) : x(T(v.x)), y(T(v.y)) {}
    // Counts on the components lying one after another in declaration order; i is not checked.
    T& operator[](int i) { return (&x)[i]; }
    T operator[](int i) const { return (&x)[i]; }
};

template <class T>
struct TVec3 {
    using value_type = T;
    static constexpr int SIZE = 3;
    T x = 0, y = 0, z = 0;
    constexpr TVec3() = default;
    constexpr TVec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit TVec3(T v) : x(v), y(v), z(v) {}
    template <class U>
    constexpr explicit TVec3(const TVec3<U>& v) : x(T(v.x)), y(T(v.y)), z(T(v.z)) {}
    T& operator[](int i) { return (&x)[i]; }
    T operator[](int i) const { return (&x)[i]; }
};

template <class T>
struct TVec4 {
    using value_type = T;
    static constexpr int SIZE = 4;
    T x = 0, y = 0, z = 0, w = 0;
    constexpr TVec4() = default;
    constexpr TVec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr TVec4(const TVec3<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr explicit TVec4(T v) : x(v), y(v), z(v), w(v) {}
    // Explicit because it can lose data: double to float rounds, and float to int drops the
    // fraction.
    template <class U>
    constexpr explicit TVec4(const TVec4<U>& v) : x(T(v.x)), y(T(v.y)), z(T(v.z)), w(T(v.w)) {}
    TVec3<T> xyz() const { return {x, y, z}; }
    T& operator[](int i) { return (&x)[i]; }
    T operator[](int i) const { return (&x)[i]; }
};

using vec2 = TVec2<float>;
using vec3 = TVec3<float>;
using vec4 = TVec4<float>;
using dvec2 = TVec2<double>;
using dvec3 = TVec3<double>;
using dvec4 = TVec4<double>;
using ivec2 = TVec2<int>;
using ivec3 = TVec3<int>;
using ivec4 = TVec4<int>;

template <class V>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<TVec2<T>> : std::true_type {};
template <class T>
struct IsVector<TVec3<T>> : std::true_type {};
template <class T>
struct IsVector<TVec4<T>> : std::true_type {};
// Removes an operator from overload resolution for other types, so matrices and quaternions keep
// their own * and dot().
template <class V>
using IfVector = std::enable_if_t<IsVector<V>::value, int>;

// Component-wise operations, written once for the three sizes.
template <class V, class Op>
V eachComponent(const V& a, const V& b, Op op) {
    V r;
    for (int i = 0; i < V::SIZE; ++i) r[i] = op(a[i], b[i]);
    return r;
}

template <class V, IfVector<V> = 0>
V operator+(const V& a, const V& b) {
    return eachComponent(a, b, [](auto x, auto y) { return x + y; });
}
template <class V, IfVector<V> = 0>
V operator-(const V& a, const V& b) {
    return eachComponent(a, b, [](auto x, auto y) { return x - y; });
}
template <class V, IfVector<V> = 0>
V operator*(const V& a, const V& b) {
    return eachComponent(a, b, [](auto x, auto y) { return x * y; });
}
// The scalar's type comes from V and is not deduced, so v * 2 compiles for a vec3 and the 2
// becomes a float.
template <class V, IfVector<V> = 0>
V operator*(const V& a, typename V::value_type s) {
    return a * V(s);
}
template <class V, IfVector<V> = 0>
V operator*(typename V::value_type s, const V& a) {
    return a * V(s);
}
template <class V, IfVector<V> = 0>
V operator/(const V& a, typename V::value_type s) {
    return eachComponent(a, V(s), [](auto x, auto y) { return x / y; });
}
template <class V, IfVector<V> = 0>
V operator-(const V& a) {
    return V() - a;
}
template <class V, IfVector<V> = 0>
V& operator+=(V& a, const V& b) {
    return a = a + b;
}
template <class V, IfVector<V> = 0>
V& operator-=(V& a, const V& b) {
    return a = a - b;
}
template <class V, IfVector<V> = 0>
V& operator*=(V& a, typename V::value_type s) {
    return a = a * s;
}
template <class V, IfVector<V> = 0>
bool operator==(const V& a, const V& b) {
    for (int i = 0; i < V::SIZE; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
template <class V, IfVector<V> = 0>
bool operator!=(const V& a, const V& b) {
    return !(a == b);
}
template <class V, IfVector<V> = 0>
typename V::value_type dot(const V& a, const V& b) {
    typename V::value_type s = 0;
    for (int i = 0; i < V::SIZE; ++i) s += a[i] * b[i];
    return s;
}
template <class V, IfVector<V> = 0>
typename V::value_type length2(const V& a) {
    return dot(a, a);
}
// For integer vectors the root is cut to an int: ivec2(1, 1) has length 1.
template <class V, IfVector<V> = 0>
typename V::value_type length(const V& a) {
    return std::sqrt(dot(a, a));
}
// A zero vector comes back unchanged instead of being divided by zero, so the result is not sure
// to have unit length.
template <class V, IfVector<V> = 0>
V normalize(const V& a) {
    const auto l = length(a);
    return l > 0 ? a / l : a;
}
// k is not clamped: 0 gives a, 0.5 the midpoint, and values outside 0 to 1 extrapolate.
template <class V, IfVector<V> = 0>
V lerp(const V& a, const V& b, typename V::value_type k) {
    return a + (b - a) * k;
}
template <class V, IfVector<V> = 0>
V min(const V& a, const V& b) {
    return eachComponent(a, b, [](auto x, auto y) { return std::min(x, y); });
}
template <class V, IfVector<V> = 0>
V max(const V& a, const V& b) {
    return eachComponent(a, b, [](auto x, auto y) { return std::max(x, y); });
}
template <class V, IfVector<V> = 0>
V clamp(const V& a, const V& lo, const V& hi) {
    return min(max(a, lo), hi);
}

// Order matters, as swapping the operands flips the sign; x cross y is +z.
template <class T>
TVec3<T> cross(const TVec3<T>& a, const TVec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// T is deduced from each argument, so the three types must agree: clamp(x, 0, 1) with a float x
// doesn't compile. If lo exceeds hi, the result is hi.
template <class T>
T clamp(T v, T lo, T hi) {
    return std::min(std::max(v, lo), hi);
}
template <class T>
T lerp(T a, T b, T k) {
    return a + (b - a) * k;
}

constexpr double PI = 3.14159265358979323846;
// Worked out in double and rounded once to float; 90 * DEG2RAD is about 1.5708.
constexpr float DEG2RAD = float(PI / 180.0);
constexpr float RAD2DEG = float(180.0 / PI);

}  // namespace Math
}  // namespace Unigine
