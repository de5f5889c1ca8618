#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Unigine {
namespace detail {

// A segment p0 + t * (p1 - p0), t in 0..1, set up for many box tests: the
// inverse direction replaces the divisions, and an axis the segment does not
// move along is tested as an interval check. The test is a cull: rounded
// entry and exit fractions are compared with a margin of a few units in the
// last place, so that it never rejects a box the segment meets; it may pass a
// box the segment misses by that much.
template <class T>
struct SegmentSlabs {
    T origin[3];
    T inverse[3];
    // Whether the segment runs toward lower values along each axis: a box's
    // maximum is then the plane it enters by.
    bool downward[3];
    // The segment stays at origin on axes it does not move along: a box
    // misses it when its minimum lies above insideAbove or its maximum below
    // insideBelow (infinite on the other axes).
    bool still[3];
    bool anyStill = false;
    T insideAbove[3];
    T insideBelow[3];

    // Exit fractions are grown by this factor before the comparisons.
    static constexpr T kGrowth = T(1) + T(8) * std::numeric_limits<T>::epsilon();

    SegmentSlabs(const T p0[3], const T p1[3]) {
        for (int axis = 0; axis < 3; ++axis) {
            const T d = p1[axis] - p0[axis];
            const T inv = T(1) / d;
            still[axis] = d == T(0) || !std::isfinite(inv);
            origin[axis] = p0[axis];
            inverse[axis] = still[axis] ? T(0) : inv;
            downward[axis] = d < T(0);
            anyStill |= still[axis];
            insideAbove[axis] = still[axis] ? p0[axis] : std::numeric_limits<T>::infinity();
            insideBelow[axis] = still[axis] ? p0[axis] : -std::numeric_limits<T>::infinity();
        }
    }

    // Which of the first count of Width boxes, laid out axis by axis side by
    // side, the segment may meet before fraction limit: bit i for box i, with
    // the rounded fraction where it enters in entries[i] (0 when it starts
    // inside). The boxes may be stored in a narrower type than T.
    template <int Width, class Stored>
    unsigned entersEach(const Stored (&lo)[3][Width], const Stored (&hi)[3][Width], int count, T limit,
                        T (&entries)[Width]) const {
        // The boxes side by side in vector lanes, as many as 16 bytes hold.
        constexpr int lanes = std::min(Width, int(16 / sizeof(T)));
        static_assert(Width % lanes == 0, "whole vectors of boxes");
        typedef T Lanes __attribute__((vector_size(lanes * sizeof(T))));
        typedef Stored StoredLanes __attribute__((vector_size(lanes * sizeof(Stored))));
        const auto load = [](const Stored* from) {
            StoredLanes stored;
            std::memcpy(&stored, from, sizeof(stored));
            return __builtin_convertvector(stored, Lanes);
        };
        unsigned met = 0;
        for (int first = 0; first < Width; first += lanes) {
            Lanes enter = Lanes{}, exit = enter + limit;
            for (int axis = 0; axis < 3; ++axis) {
                if (still[axis]) continue;
                const Lanes near = load((downward[axis] ? hi[axis] : lo[axis]) + first);
                const Lanes far = load((downward[axis] ? lo[axis] : hi[axis]) + first);
                const Lanes a = (near - origin[axis]) * inverse[axis], b = (far - origin[axis]) * inverse[axis];
                enter = enter < a ? a : enter;
                exit = b < exit ? b : exit;
            }
            std::memcpy(entries + first, &enter, sizeof(Lanes));
            const auto meets = enter <= exit * kGrowth;
            for (int i = 0; i < lanes; ++i) met |= unsigned(meets[i] != 0) << (first + i);
        }
        if (anyStill) met &= insideStill(lo, hi);
        return met & ((1u << count) - 1u);
    }

private:
    // A bit per box that holds the segment on the axes it does not move along.
    template <int Width, class Stored>
    unsigned insideStill(const Stored (&lo)[3][Width], const Stored (&hi)[3][Width]) const {
        unsigned inside = 0;
        for (int i = 0; i < Width; ++i) {
            bool apart = false;
            for (int axis = 0; axis < 3; ++axis)
                apart |= (T(lo[axis][i]) > insideAbove[axis]) | (T(hi[axis][i]) < insideBelow[axis]);
            inside |= unsigned(!apart) << i;
        }
        return inside;
    }
};

}  // namespace detail
}  // namespace Unigine
