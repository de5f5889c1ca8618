/*
 * Samples one animation at a point in time and stores the result in its target nodes.
 * EvalAnimation turns the time into a Segment, picks the first non-empty key list and hands both
 * to evaluate, where a KeyTrack combines the keys and the value is copied to the targets. Only the
 * animated property is written; the rest of a node's pose keeps what ResetAnimation or an earlier
 * evaluation left, so a reset has to come before the evaluations that build a pose, not after
 * them.
 */
#include "core/tool/formats/scene/SceneAnimationEval.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace ygltf {
namespace {

// Sampling stops this far before the last key time.
constexpr float kEndMargin = 0.001f;

// The keys d and e around the sampled time and the blend f between them; `hold`
// takes key 0 as it stands.
struct Segment {
    bool hold = true;
    std::size_t d = 0;
    std::size_t e = 0;
    float f = 0;
    float span = 0;
};

// `times` must hold at least one key. With keys 0, 1, 2, time 1.5 gives d 1, e 2, f 0.5, and time
// 5 is cut to 1.999, so f is about 0.999. A time equal to key 1 gives d 0, e 1 and f 1.
Segment findSegment(const std::vector<float>& times, float time) {
    Segment segment;
    const float t = std::max(std::min(time, times.back() - kEndMargin), times.front());
    // Written as a negated comparison so that a NaN time also holds key 0 instead of reaching the
    // search.
    if (times.size() < 2 || !(t > times.front())) return segment;
    std::size_t e = std::lower_bound(times.begin(), times.end(), t) - times.begin();
    e = std::clamp<std::size_t>(e, 1, times.size() - 1);
    segment.hold = false;
    segment.d = e - 1;
    segment.e = e;
    segment.span = times[e] - times[e - 1];
    segment.f = segment.span > 0 ? (t - times[e - 1]) / segment.span : 0;
    return segment;
}

// wa * a + wb * b, component by component, with as many components as `a`.
template <std::size_t N>
std::array<float, N> blend(const std::array<float, N>& a, float wa, const std::array<float, N>& b, float wb) {
    std::array<float, N> result{};
    for (std::size_t i = 0; i < N; ++i) result[i] = wa * a[i] + wb * b[i];
    return result;
}

// The lists may differ in length: the result is as long as `a`, and components missing from `b`
// count as 0.
std::vector<float> blend(const std::vector<float>& a, float wa, const std::vector<float>& b, float wb) {
    std::vector<float> result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) result[i] = wa * a[i] + wb * (i < b.size() ? b[i] : 0.0f);
    return result;
}

SceneQuat slerp(const SceneQuat& a, SceneQuat b, float f) {
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (dot < 0) {
        for (float& component : b) component = -component;
        dot = -dot;
    }
    // Rounding can push the dot product of equal rotations above 1, where acos gives NaN. Angle 0
    // returns a, since the weights below would divide by sin 0.
    const float angle = dot > 1 ? 0.0f : std::acos(std::max(dot, -1.0f));
    if (angle == 0) return a;
    const float sine = std::sin(angle);
    return blend(a, std::sin((1 - f) * angle) / sine, b, std::sin(f * angle) / sine);
}

SceneQuat normalised(SceneQuat q) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 0) {
        for (float& component : q) component /= length;
    }
    return q;
}

// The key values of one animated property. A cubic spline stores three entries
// per key (in-tangent, value, out-tangent); a list shorter than its key times
// repeats its last entry.
template <typename Value>
class KeyTrack {
public:
    // Keeps references to both lists, which must outlive the track. The keys must not be empty,
    // since entry() uses their size minus one.
    KeyTrack(const std::vector<Value>& keys, const std::vector<float>& times, int interpolation)
        : m_keys(keys), m_times(times), m_interpolation(interpolation) {}

    // For a cubic spline, key 2 is entry 7, between its in-tangent 6 and out-tangent 8.
    const Value& ValueAt(std::size_t key) const { return entry(isCubic() ? 3 * key + 1 : key); }

    Value Evaluate(const Segment& segment, bool isRotation) const {
        if (segment.hold) return ValueAt(0);
        const Value& from = ValueAt(segment.d);
        const Value& to = ValueAt(segment.e);
        switch (m_interpolation) {
        case kSceneInterpolationLinear:
            if constexpr (std::is_same_v<Value, SceneQuat>) {
                if (isRotation) return slerp(from, to, segment.f);
            }
            return blend(from, 1 - segment.f, to, segment.f);
        case kSceneInterpolationCatmullRom:
        case kSceneInterpolationCubicSpline:
            return hermite(segment, from, to, isRotation);
        // Step, and a code outside the enum, holds the earlier key.
        default:
            return from;
        }
    }

private:
    bool isCubic() const { return m_interpolation == kSceneInterpolationCubicSpline; }

    const Value& entry(std::size_t index) const { return m_keys[std::min(index, m_keys.size() - 1)]; }

    // Tangent per unit time at a key: stored for a cubic spline (in-tangent or
    // out-tangent), from the neighbouring keys for Catmull-Rom.
    Value tangent(std::size_t key, bool outgoing) const {
        if (isCubic()) return entry(outgoing ? 3 * key + 2 : 3 * key);
        // The end keys have one neighbour and use a one-sided difference. With times 0, 1, 3 and
        // values 0, 2, 9 the tangent is 9 / 3 = 3 at key 1 and 2 / 1 = 2 at key 0.
        const std::size_t last = m_times.size() - 1;
        const std::size_t before = key > 0 ? key - 1 : key;
        const std::size_t after = key < last ? key + 1 : key;
        const float span = m_times[after] - m_times[before];
        const float inverse = span > 0 ? 1 / span : 0;
        return blend(ValueAt(after), inverse, ValueAt(before), -inverse);
    }

    Value hermite(const Segment& segment, const Value& from, const Value& to, bool isRotation) const {
        const float s = segment.f, s2 = s * s, s3 = s2 * s;
        // Tangents are per unit of time while s runs from 0 to 1, hence the factor span. At s =
        // 0.5 both key values weigh 0.5 and the tangents 0.125 and -0.125 times the span.
        const Value start = blend(from, 2 * s3 - 3 * s2 + 1, tangent(segment.d, true), (s3 - 2 * s2 + s) * segment.span);
        const Value end = blend(to, 3 * s2 - 2 * s3, tangent(segment.e, false), (s3 - s2) * segment.span);
        Value result = blend(start, 1, end, 1);
        if constexpr (std::is_same_v<Value, SceneQuat>) {
            if (isRotation) result = normalised(result);
        }
        return result;
    }

    const std::vector<Value>& m_keys;
    const std::vector<float>& m_times;
    int m_interpolation;
};

template <typename Value, typename Apply>
void evaluate(const std::vector<Value>& keys, const SceneAnimation& animation, const Segment& segment,
              bool isRotation, Apply apply) {
    const KeyTrack<Value> track(keys, animation.times, animation.interpolation);
    const Value value = track.Evaluate(segment, isRotation);
    for (SceneNode* target : animation.targets) {
        if (target) apply(*target, value);
    }
}

}  // namespace

// SceneNode has no separate rest copy of the morph weights, so those written by EvalAnimation
// stay.
void ResetAnimation(SceneGroup& group) {
    for (auto& node : group.nodes) {
        node->animRotation = node->rotation;
        node->animScale = node->scale;
        node->animTranslation = node->translation;
    }
}

void EvalAnimation(const SceneAnimation& animation, float time) {
    if (animation.times.empty()) return;
    const Segment segment = findSegment(animation.times, time);
    if (!animation.translation.empty()) {
        evaluate(animation.translation, animation, segment, false,
                 [](SceneNode& node, const SceneVec3& value) { node.animTranslation = value; });
    } else if (!animation.rotation.empty()) {
        evaluate(animation.rotation, animation, segment, true,
                 [](SceneNode& node, const SceneQuat& value) { node.animRotation = value; });
    } else if (!animation.scale.empty()) {
        evaluate(animation.scale, animation, segment, false,
                 [](SceneNode& node, const SceneVec3& value) { node.animScale = value; });
    } else if (!animation.weights.empty()) {
        // The first key sets the number of weights; results from longer or shorter keys are cut to
        // it or padded with 0.
        const std::size_t count = KeyTrack(animation.weights, animation.times, animation.interpolation).ValueAt(0).size();
        evaluate(animation.weights, animation, segment, false, [count](SceneNode& node, std::vector<float> value) {
            value.resize(count);
            node.weights = std::move(value);
        });
    }
}

}  // namespace ygltf
