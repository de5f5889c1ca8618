#pragma once

#include <limits>

#include "platform/engine/detail/MathMatrices.h"

namespace Unigine {
namespace Math {

template <class T>
struct TBoundSphere {
    TVec3<T> center;
    T radius = -1;  // negative: no sphere

    TBoundSphere() = default;
    TBoundSphere(const TVec3<T>& c, T r) : center(c), radius(r) {}
    template <class U>
    explicit TBoundSphere(const TBoundSphere<U>& s) : center(s.center), radius(T(s.radius)) {}

    bool isValid() const { return radius >= 0; }
    const TVec3<T>& getCenter() const { return center; }
    T getRadius() const { return radius; }
    bool inside(const TVec3<T>& p) const { return isValid() && length(p - center) <= radius; }
};

template <class T>
struct TBoundBox {
    // An empty box has minimum above maximum.
    TVec3<T> minimum{std::numeric_limits<T>::max()};
    TVec3<T> maximum{-std::numeric_limits<T>::max()};

    TBoundBox() = default;
    TBoundBox(const TVec3<T>& lo, const TVec3<T>& hi) : minimum(lo), maximum(hi) {}
    template <class U>
    explicit TBoundBox(const TBoundBox<U>& b) : minimum(b.minimum), maximum(b.maximum) {}

    bool isValid() const {
        return minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z;
    }
    void clear() { *this = TBoundBox(); }
    void set(const TVec3<T>& lo, const TVec3<T>& hi) {
        minimum = lo;
        maximum = hi;
    }
    // The box around the sphere; an invalid sphere gives an empty box.
    void set(const TBoundSphere<T>& s) {
        if (!s.isValid()) return clear();
        const TVec3<T> r(s.radius);
        set(s.center - r, s.center + r);
    }
    void expand(const TVec3<T>& p) {
        minimum = min(minimum, p);
        maximum = max(maximum, p);
    }
    void expand(const TBoundBox& b) {
        if (!b.isValid()) return;
        expand(b.minimum);
        expand(b.maximum);
    }
    const TVec3<T>& getMin() const { return minimum; }
    const TVec3<T>& getMax() const { return maximum; }
    TVec3<T> getCenter() const { return (minimum + maximum) * T(0.5); }
    bool inside(const TVec3<T>& p) const { return inside(p, T(0)); }
    // True when p lies in the box grown by radius on every side.
    bool inside(const TVec3<T>& p, T radius) const {
        for (int i = 0; i < 3; ++i)
            if (p[i] < minimum[i] - radius || p[i] > maximum[i] + radius) return false;
        return true;
    }
    bool inside(const TBoundBox& b) const {
        if (!isValid() || !b.isValid()) return false;
        for (int i = 0; i < 3; ++i)
            if (b.maximum[i] < minimum[i] || b.minimum[i] > maximum[i]) return false;
        return true;
    }
};

using BoundBox = TBoundBox<float>;
using BoundSphere = TBoundSphere<float>;
using WorldBoundBox = TBoundBox<double>;
using WorldBoundSphere = TBoundSphere<double>;

// View volume of a projection and a world-to-camera transform; planes face inwards.
class WorldBoundFrustum {
public:
    WorldBoundFrustum() = default;
    WorldBoundFrustum(const mat4& projection, const dmat4& view);
    void set(const mat4& projection, const dmat4& view);

    bool isValid() const { return valid_; }
    bool inside(const dvec3& p) const;
    // True when the box may meet the volume (no plane has it wholly outside).
    bool inside(const WorldBoundBox& b) const;
    bool inside(const WorldBoundSphere& s) const;
    const dvec4& getPlane(int i) const { return planes_[i]; }

private:
    dvec4 planes_[6];
    bool valid_ = false;
};

}  // namespace Math
}  // namespace Unigine
