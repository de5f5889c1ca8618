#pragma once

#include <algorithm>
#include <cmath>

namespace Unigine {
namespace Math {

template <class T>
struct TVec2 {
    T x = 0, y = 0;
    constexpr TVec2() = default;
    constexpr TVec2(T x_, T y_) : x(x_), y(y_) {}
    constexpr explicit TVec2(T v) : x(v), y(v) {}
    template <class U>
    constexpr explicit TVec2(const TVec2<U>& v) : x(T(v.x)), y(T(v.y)) {}
    T& operator[](int i) { return (&x)[i]; }
    T operator[](int i) const { return (&x)[i]; }
};

template <class T>
struct TVec3 {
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
    T x = 0, y = 0, z = 0, w = 0;
    constexpr TVec4() = default;
    constexpr TVec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr TVec4(const TVec3<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr explicit TVec4(T v) : x(v), y(v), z(v), w(v) {}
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

// Component-wise operators, written once for the three sizes.
#define ZK_ENGINE_VECTOR_OPERATORS(V, N)                                                         \
    template <class T> V<T> operator+(const V<T>& a, const V<T>& b) { V<T> r; for (int i = 0; i < N; ++i) r[i] = a[i] + b[i]; return r; } \
    template <class T> V<T> operator-(const V<T>& a, const V<T>& b) { V<T> r; for (int i = 0; i < N; ++i) r[i] = a[i] - b[i]; return r; } \
    template <class T> V<T> operator*(const V<T>& a, const V<T>& b) { V<T> r; for (int i = 0; i < N; ++i) r[i] = a[i] * b[i]; return r; } \
    template <class T> V<T> operator*(const V<T>& a, T s) { V<T> r; for (int i = 0; i < N; ++i) r[i] = a[i] * s; return r; } \
    template <class T> V<T> operator*(T s, const V<T>& a) { return a * s; }                      \
    template <class T> V<T> operator/(const V<T>& a, T s) { V<T> r; for (int i = 0; i < N; ++i) r[i] = a[i] / s; return r; } \
    template <class T> V<T> operator-(const V<T>& a) { V<T> r; for (int i = 0; i < N; ++i) r[i] = -a[i]; return r; } \
    template <class T> V<T>& operator+=(V<T>& a, const V<T>& b) { return a = a + b; }            \
    template <class T> V<T>& operator-=(V<T>& a, const V<T>& b) { return a = a - b; }            \
    template <class T> V<T>& operator*=(V<T>& a, T s) { return a = a * s; }                      \
    template <class T> bool operator==(const V<T>& a, const V<T>& b) { for (int i = 0; i < N; ++i) if (a[i] != b[i]) return false; return true; } \
    template <class T> bool operator!=(const V<T>& a, const V<T>& b) { return !(a == b); }       \
    template <class T> T dot(const V<T>& a, const V<T>& b) { T s = 0; for (int i = 0; i < N; ++i) s += a[i] * b[i]; return s; } \
    template <class T> T length2(const V<T>& a) { return dot(a, a); }                            \
    template <class T> T length(const V<T>& a) { return std::sqrt(dot(a, a)); }                  \
    template <class T> V<T> normalize(const V<T>& a) { const T l = length(a); return l > T(0) ? a / l : a; } \
    template <class T> V<T> lerp(const V<T>& a, const V<T>& b, T k) { return a + (b - a) * k; }  \
    template <class T> V<T> clamp(const V<T>& a, const V<T>& lo, const V<T>& hi) { V<T> r; for (int i = 0; i < N; ++i) r[i] = std::min(std::max(a[i], lo[i]), hi[i]); return r; } \
    template <class T> V<T> min(const V<T>& a, const V<T>& b) { V<T> r; for (int i = 0; i < N; ++i) r[i] = std::min(a[i], b[i]); return r; } \
    template <class T> V<T> max(const V<T>& a, const V<T>& b) { V<T> r; for (int i = 0; i < N; ++i) r[i] = std::max(a[i], b[i]); return r; }
ZK_ENGINE_VECTOR_OPERATORS(TVec2, 2)
ZK_ENGINE_VECTOR_OPERATORS(TVec3, 3)
ZK_ENGINE_VECTOR_OPERATORS(TVec4, 4)
#undef ZK_ENGINE_VECTOR_OPERATORS

template <class T>
TVec3<T> cross(const TVec3<T>& a, const TVec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
T clamp(T v, T lo, T hi) { return std::min(std::max(v, lo), hi); }
template <class T>
T lerp(T a, T b, T k) { return a + (b - a) * k; }

constexpr double PI = 3.14159265358979323846;
constexpr float DEG2RAD = float(PI / 180.0);
constexpr float RAD2DEG = float(180.0 / PI);

} // namespace Math
} // namespace Unigine
