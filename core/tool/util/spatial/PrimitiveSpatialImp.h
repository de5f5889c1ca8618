#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/SpatialGeometry.h"
#include "core/tool/util/spatial/SpatialTree.h"
#include "core/tool/util/spatial/detail/FloatBounds.h"
#include "core/tool/util/spatial/detail/SpatialOrder.h"
#include "core/tool/util/spatial/detail/StoredForm.h"

namespace glm {

// A primitive of class P whose elements (N vertices each: 2 segments, 3 triangles)
// are indexed in runs of RunLength elements lying close together: the elements are
// listed in a spatial order, and the element tree holds one S box per RunLength
// consecutive places of that list, valued by the run's first place. Without the
// list (trees stored before it existed) the order is that of the element numbers.
template <typename P, int N, typename S, int RunLength, typename T, int Opt>
class PrimitiveSpatialImp : public PrimitiveSpatial<T, Opt> {
    static_assert(N == 2 || N == 3, "elements are segments or triangles");

public:
    using PrimitiveType = P;
    using RunStart = typename P::IndexType;
    using ElementTree = SpatialTree<RunStart, S, 0>;

    // Tag of the stored form: bit 3 triangles, bit 2 32-bit indices, bit 1 32-bit
    // vertex ids; 7 and 15 for the float primitives.
    static constexpr uint8_t kTag =
        std::is_same_v<typename P::VertexType, float>
            ? (N == 3 ? 15 : 7)
            : uint8_t((N == 3 ? 8 : 0) | (sizeof(typename P::IndexType) == 4 ? 4 : 0) |
                      (sizeof(typename P::IdType) == 4 ? 2 : 0));

    // A triangle within this much on every axis of its normal is flat; an edge or
    // segment within this much on every axis is a point.
    static constexpr T kDegenerate = T(1e-6);
    // How far beyond a face of the query box all vertices must lie to be left out.
    static constexpr T kBoxMargin = T(1e-9);

    explicit PrimitiveSpatialImp(std::unique_ptr<P> primitive) : primitive_(std::move(primitive)) {}

    P* GetPrimitive() const override { return primitive_.get(); }
    bool IsCluster() const override { return false; }
    int32_t GetKind() const override { return N; }
    bool IsSelectable() const override { return selectable_; }
    void SetSelectable(bool selectable) override { selectable_ = selectable; }
    PrimitiveSpatial<T, Opt>* GetOwner() override { return this; }
    PrimitiveSpatial<T, Opt>* GetWrapper() const override { return wrapper_; }
    void SetWrapper(PrimitiveSpatial<T, Opt>* wrapper) override { wrapper_ = wrapper; }

    uint32_t GetElementCount() const { return primitive_->P::GetIndexCount() / N; }

    // Runs follow a spatial sort of the elements unless that leaves them no
    // narrower than runs in element order. Box queries test the elements' boxes
    // kept beside the tree, so narrow runs count for more than reading the
    // vertices in their stored order.
    void BuildTree() {
        loadTree();
        fillElementBoxes();
    }

    bool SearchByBox(const Box3<T>& box, std::vector<uint32_t>& elements) const override {
        Box3<S> query;
        for (int axis = 0; axis < 3; ++axis) {
            query.min[axis] = S(std::min(box.min[axis], box.max[axis]));
            query.max[axis] = S(std::max(box.min[axis], box.max[axis]));
        }
        query.valid = Box3<S>::kComplete;
        if constexpr (std::is_same_v<typename P::VertexType, float>) {
            FloatFaces faces;
            if (!elementBoxes_.empty() && floatFacesOf(box, faces)) {
                // The runs met are tested a batch at a time, their boxes fetched
                // while the tree search goes on: a large tree's runs are rarely cached.
                RunStart batch[kRunBatch];
                int pending = 0;
                const auto testBatch = [&] {
                    for (int i = 0; i < pending; ++i) testFloatRunByBox(batch[i], faces, elements);
                    pending = 0;
                };
                const int runs = tree_.BoxSearch(query, [&](const RunStart& start) {
                    fetchRun(start);
                    batch[pending++] = start;
                    if (pending == kRunBatch) testBatch();
                    return true;
                });
                testBatch();
                return runs > 0 && !elements.empty();
            }
        }
        const int runs = tree_.BoxSearch(query, [&](const RunStart& start) {
            testRunByBox(start, box, elements);
            return true;
        });
        return runs > 0 && !elements.empty();
    }

    bool SearchByRay(const Vec3<T>& origin, const Vec3<T>& direction, std::vector<uint32_t>& elements,
                     std::vector<uint8_t>* hitFlags, Vec3<T>& hitPoint, T tolerance) const override {
        RayTest ray{origin, direction, tolerance, elements, hitFlags, hitPoint};
        const Vec3<S> treeOrigin{S(origin.x), S(origin.y), S(origin.z)};
        const Vec3<S> treeDirection{S(direction.x), S(direction.y), S(direction.z)};
        const int runs =
            tree_.RaySearch(treeOrigin, treeDirection, double(tolerance), [&](const RunStart& start) {
                testRunByRay(start, ray);
                return true;
            });
        return runs > 0 && !elements.empty();
    }

    // Stored form: the tag, two version words, the primitive body, a pack's scale,
    // the tree's version word, the element tree and (version 2) the order of the
    // elements: its length (0 or the element count) and the element numbers.
    bool Serialize(SpatialArchive& archive) override {
        if (archive.writer) {
            detail::StoredFormWriter out(*archive.writer);
            out.Byte(kTag);
            WriteSpatial(out);
            return true;
        }
        if (!archive.reader || !archive.source) return false;
        detail::StoredFormReader in(*archive.reader, *archive.source);
        return ReadSpatial(in);
    }

    void WriteSpatial(detail::StoredFormWriter& out) const {
        constexpr uint32_t kBodyVersion = 1;
        out.UInt32(kBodyVersion);
        out.UInt32(kBodyVersion);
        primitive_->WritePrimitive(out);
        if constexpr (P::kPacked) {
            for (int axis = 0; axis < 3; ++axis) out.Double(primitive_->GetScale()[axis]);
        }
        out.UInt32(kOrderedTreeVersion);
        tree_.WriteTree(out, kOrderedTreeVersion);
        out.UInt32(uint32_t(order_.size()));
        for (uint32_t element : order_) out.UInt32(element);
    }

    // Replaces primitive and tree by the stored ones (the tag already read). The tree
    // may only name runs inside the primitive, and the order must list each element
    // once; anything refused, or a tree version other than 1 and 2, leaves an empty
    // primitive and tree and gives false.
    bool ReadSpatial(detail::StoredFormReader& in) {
        uint32_t version = 0;
        const bool headerRead = in.UInt32(version);
        primitive_ = std::make_unique<P>();
        tree_.RemoveAll();
        order_.clear();
        elementBoxes_.clear();
        if (!headerRead || !in.UInt32(version) || !primitive_->ReadPrimitive(in)) return false;
        if constexpr (P::kPacked) {
            T scale[3];
            for (T& value : scale) {
                if (!in.Double(value)) return false;
            }
            primitive_->SetScale(scale);
        }
        if (in.UInt32(version) && (version == 1 || version == kOrderedTreeVersion) &&
            tree_.ReadTree(in, GetElementCount(), version) && (version == 1 || readOrder(in))) {
            fillElementBoxes();
            return true;
        }
        primitive_ = std::make_unique<P>();
        tree_.RemoveAll();
        order_.clear();
        return false;
    }

private:
    // The tree version whose stored form is followed by the order of the elements.
    static constexpr uint32_t kOrderedTreeVersion = 2;

    struct RayTest {
        const Vec3<T>& origin;
        const Vec3<T>& direction;
        T tolerance;
        std::vector<uint32_t>& elements;
        std::vector<uint8_t>* hitFlags;
        Vec3<T>& hitPoint;
        T bestDistance = T(-1);
        uint32_t bestElement = 0;
    };

    uint32_t elementAt(uint32_t place) const { return order_.empty() ? place : order_[place]; }

    using Run = typename ElementTree::Entry;

    // The runs in the current order.
    std::vector<Run> runBoxes() const {
        const uint32_t count = GetElementCount();
        std::vector<Run> runs;
        runs.reserve((size_t(count) + RunLength - 1) / RunLength);
        for (uint32_t start = 0; start < count; start += RunLength) {
            const uint32_t end = runEnd(start);
            Box3<S> box;
            for (uint32_t place = start; place < end; ++place) {
                const uint32_t e = elementAt(place);
                for (int k = 0; k < N; ++k) {
                    const Vec3<T> p = vertexOf(e, k);
                    box.Include(S(p.x), S(p.y), S(p.z));
                }
            }
            runs.push_back({box, RunStart(start)});
        }
        return runs;
    }

    static double widthOf(const Box3<S>& box) {
        double width = 0;
        for (int axis = 0; axis < 3; ++axis) width += double(box.max[axis]) - double(box.min[axis]);
        return width;
    }

    // The sum of the runs' widths (x, y and z extents added up).
    static double spreadOf(const std::vector<Run>& runs) {
        double spread = 0;
        for (const Run& run : runs) spread += widthOf(run.box);
        return spread;
    }

    // Lists the elements so that each run of RunLength places holds elements lying
    // close together, each run in ascending element order; no list when that is the
    // order of the element numbers.
    void orderElements(uint32_t count) {
        struct Keyed {
            S centre[3];
            uint32_t element;
        };
        std::vector<Keyed> keyed(count);
        for (uint32_t e = 0; e < count; ++e) {
            Vec3<T> lo = vertexOf(e, 0);
            Vec3<T> hi = lo;
            for (int k = 1; k < N; ++k) {
                const Vec3<T> v = vertexOf(e, k);
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
            keyed[e] = {{S(lo.x + hi.x), S(lo.y + hi.y), S(lo.z + hi.z)}, e};
        }
        const size_t runs = (size_t(count) + RunLength - 1) / RunLength;
        const auto boundary = [&](size_t run) { return std::min<size_t>(run * RunLength, count); };
        detail::OrderInChunks(keyed, runs, boundary, [](const Keyed& k, int axis) { return k.centre[axis]; });
        order_.resize(count);
        for (uint32_t place = 0; place < count; ++place) order_[place] = keyed[place].element;
        for (size_t run = 0; run < runs; ++run)
            std::sort(order_.begin() + std::ptrdiff_t(boundary(run)), order_.begin() + std::ptrdiff_t(boundary(run + 1)));
        if (std::is_sorted(order_.begin(), order_.end())) order_.clear();
    }

    bool readOrder(detail::StoredFormReader& in) {
        const uint32_t count = GetElementCount();
        uint32_t length = 0;
        if (!in.UInt32(length) || (length != 0 && length != count) || !in.HasRoom(length, 4)) return false;
        std::vector<bool> listed(length, false);
        order_.resize(length);
        for (uint32_t& element : order_) {
            if (!in.UInt32(element) || element >= length || listed[element]) return false;
            listed[element] = true;
        }
        return true;
    }

    void loadTree() {
        order_.clear();
        const std::vector<Run> consecutive = runBoxes();
        const double consecutiveSpread = spreadOf(consecutive);
        if (consecutiveSpread > 0) {
            orderElements(GetElementCount());
            if (!order_.empty()) {
                const std::vector<Run> sorted = runBoxes();
                if (spreadOf(sorted) < consecutiveSpread) {
                    tree_.Load(sorted);
                    return;
                }
                order_.clear();
            }
        }
        tree_.Load(consecutive);
    }

    // Float primitives keep the box of every element beside the tree, run by run:
    // per run six rows of RunLength floats (min x, y, z, max x, y, z), one lane per
    // place, so that a box query tests a whole run from one block of memory without
    // reading indices and vertices.
    static constexpr size_t kRunFloats = 6 * size_t(RunLength);

    void fillElementBoxes() {
        elementBoxes_.clear();
        if constexpr (std::is_same_v<typename P::VertexType, float>) {
            const uint32_t count = GetElementCount();
            const float* vertices = primitive_->VertexData();
            const auto* indices = primitive_->IndexData();
            elementBoxes_.assign((size_t(count) + RunLength - 1) / RunLength * kRunFloats, 0.0f);
            for (uint32_t place = 0; place < count; ++place) {
                const uint32_t e = elementAt(place);
                const float* first = vertices + size_t(indices[size_t(N) * e]) * 3;
                float lo[3] = {first[0], first[1], first[2]};
                float hi[3] = {first[0], first[1], first[2]};
                for (int k = 1; k < N; ++k) {
                    const float* v = vertices + size_t(indices[size_t(N) * e + k]) * 3;
                    for (int axis = 0; axis < 3; ++axis) {
                        lo[axis] = std::min(lo[axis], v[axis]);
                        hi[axis] = std::max(hi[axis], v[axis]);
                    }
                }
                float* run = elementBoxes_.data() + size_t(place / RunLength) * kRunFloats;
                const uint32_t lane = place % RunLength;
                for (int axis = 0; axis < 3; ++axis) {
                    run[size_t(axis) * RunLength + lane] = lo[axis];
                    run[size_t(3 + axis) * RunLength + lane] = hi[axis];
                }
            }
        }
    }

    // Vertex k of element e, read through P without a virtual call.
    Vec3<T> vertexOf(uint32_t element, int k) const {
        return primitive_->P::GetVertex(primitive_->P::GetIndex(uint32_t(N) * element + uint32_t(k)));
    }

    // The place after the last of the run starting at `start`.
    uint32_t runEnd(uint32_t start) const {
        return start + std::min<uint32_t>(RunLength, GetElementCount() - start);
    }

    static bool isPoint(const Vec3<T>& a, const Vec3<T>& b) {
        return std::fabs(b.x - a.x) <= kDegenerate && std::fabs(b.y - a.y) <= kDegenerate &&
               std::fabs(b.z - a.z) <= kDegenerate;
    }

    // Every element of the run except those whose vertices all lie at least the
    // margin beyond one face of the box as given.
    void testRunByBox(uint32_t start, const Box3<T>& box, std::vector<uint32_t>& elements) const {
        const uint32_t end = runEnd(start);
        for (uint32_t place = start; place < end; ++place) {
            const uint32_t e = elementAt(place);
            if (!outsideOneFace(e, box)) elements.push_back(e);
        }
    }

    // All vertices lie beyond a face exactly when the nearest of them does: a
    // rounded subtraction keeps the order of its operands.
    bool outsideOneFace(uint32_t element, const Box3<T>& box) const {
        Vec3<T> lo = vertexOf(element, 0);
        Vec3<T> hi = lo;
        for (int k = 1; k < N; ++k) {
            const Vec3<T> v = vertexOf(element, k);
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        return (lo.x - box.max[0] >= kBoxMargin) | (box.min[0] - hi.x >= kBoxMargin) |
               (lo.y - box.max[1] >= kBoxMargin) | (box.min[1] - hi.y >= kBoxMargin) |
               (lo.z - box.max[2] >= kBoxMargin) | (box.min[2] - hi.z >= kBoxMargin);
    }

    // The box test of float vertices (the float primitive only) in float: a vertex coordinate lies the margin
    // beyond the max face of an axis when at least beyondMax and beyond the min
    // face when at most beyondMin.
    struct FloatFaces {
        float beyondMax[3];
        float beyondMin[3];
    };

    // False, leaving the double test, unless the box is finite.
    static bool floatFacesOf(const Box3<T>& box, FloatFaces& faces) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(box.min[axis]) || !std::isfinite(box.max[axis])) return false;
            faces.beyondMax[axis] = detail::FirstFloatBeyondMax(box.max[axis], kBoxMargin);
            faces.beyondMin[axis] = detail::LastFloatBeyondMin(box.min[axis], kBoxMargin);
        }
        return true;
    }

    static constexpr int kRunBatch = 16;

    // Asks for the cache lines a float box test of the run reads.
    void fetchRun(uint32_t start) const {
        const float* run = elementBoxes_.data() + size_t(start / RunLength) * kRunFloats;
        for (size_t line = 0; line < kRunFloats * sizeof(float); line += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(run) + line);
        if (!order_.empty()) __builtin_prefetch(&order_[start]);
    }

    void testFloatRunByBox(uint32_t start, const FloatFaces& faces, std::vector<uint32_t>& elements) const {
        const float* run = elementBoxes_.data() + size_t(start / RunLength) * kRunFloats;
        bool outside[RunLength];
        for (int lane = 0; lane < RunLength; ++lane) {
            bool beyond = false;
            for (int axis = 0; axis < 3; ++axis) {
                beyond |= (run[axis * RunLength + lane] >= faces.beyondMax[axis]) |
                          (run[(3 + axis) * RunLength + lane] <= faces.beyondMin[axis]);
            }
            outside[lane] = beyond;
        }
        const uint32_t count = runEnd(start) - start;
        for (uint32_t lane = 0; lane < count; ++lane) {
            if (!outside[lane]) elements.push_back(elementAt(start + lane));
        }
    }

    void testRunByRay(uint32_t start, RayTest& ray) const {
        const uint32_t end = runEnd(start);
        for (uint32_t place = start; place < end; ++place) {
            const uint32_t e = elementAt(place);
            if constexpr (N == 2) {
                testSegment(e, ray);
            } else if (ray.hitFlags) {
                testTriangleEdges(e, ray);
            } else {
                testTriangle(e, ray);
            }
        }
    }

    void testSegment(uint32_t e, RayTest& ray) const {
        const uint32_t i0 = primitive_->P::GetIndex(2 * e);
        const uint32_t i1 = primitive_->P::GetIndex(2 * e + 1);
        if (i0 == i1) return;
        const Vec3<T> p0 = primitive_->P::GetVertex(i0);
        const Vec3<T> p1 = primitive_->P::GetVertex(i1);
        if (isPoint(p0, p1)) return;
        Vec3<T> onRay;
        Vec3<T> onSegment;
        if (!ClosestPointsRaySegment(ray.origin, ray.direction, p0, p1, onRay, onSegment)) return;
        const T distance = (onRay - onSegment).Length();
        if (!(distance <= ray.tolerance)) return;
        if (ray.hitFlags) {
            ray.elements.push_back(e);
            ray.hitFlags->push_back(1);
            return;
        }
        keepIfNearer(e, distance, onSegment, ray);
    }

    void testTriangle(uint32_t t, RayTest& ray) const {
        const Vec3<T> a = vertexOf(t, 0);
        const Vec3<T> b = vertexOf(t, 1);
        const Vec3<T> c = vertexOf(t, 2);
        const Vec3<T> cross = (b - a).Cross(c - a);
        const Vec3<T> normal = cross / cross.Length();
        if (std::fabs(normal.x) < kDegenerate && std::fabs(normal.y) < kDegenerate &&
            std::fabs(normal.z) < kDegenerate)
            return;
        Vec3<T> point;
        if (!LineCrossesTriangle(ray.origin, ray.direction, a, b, c) ||
            !IntersectRayPlane(a, normal, ray.origin, ray.direction, point))
            return;
        keepIfNearer(t, (point - ray.origin).Length(), point, ray);
    }

    // Of two elements at the same distance the one with the smaller number is kept,
    // whatever order the runs are met in.
    static void keepIfNearer(uint32_t element, T distance, const Vec3<T>& point, RayTest& ray) {
        if (ray.bestDistance >= 0 && !(distance < ray.bestDistance) &&
            !(distance == ray.bestDistance && element < ray.bestElement))
            return;
        ray.bestDistance = distance;
        ray.bestElement = element;
        ray.hitPoint = point;
        ray.elements.clear();
        ray.elements.push_back(element);
    }

    // Edge k joins corner k and corner k + 1 and takes part when the flag of index
    // 3t + k is set.
    void testTriangleEdges(uint32_t t, RayTest& ray) const {
        if (!primitive_->P::HasIndexFlags()) return;
        const Vec3<T> corners[3] = {vertexOf(t, 0), vertexOf(t, 1), vertexOf(t, 2)};
        uint8_t touched = 0;
        for (int k = 0; k < 3; ++k) {
            if (primitive_->P::GetIndexFlag(3 * t + uint32_t(k)) == 0) continue;
            const Vec3<T>& p0 = corners[k];
            const Vec3<T>& p1 = corners[(k + 1) % 3];
            if (isPoint(p0, p1)) continue;
            Vec3<T> onRay;
            Vec3<T> onEdge;
            if (!ClosestPointsRaySegment(ray.origin, ray.direction, p0, p1, onRay, onEdge)) continue;
            if ((onRay - onEdge).Length() <= ray.tolerance) touched |= uint8_t(1u << k);
        }
        if (touched == 0) return;
        ray.elements.push_back(t);
        ray.hitFlags->push_back(touched);
    }

    std::unique_ptr<P> primitive_;
    ElementTree tree_;
    std::vector<uint32_t> order_;  // element at each place; empty: the element numbers
    std::vector<float> elementBoxes_;  // float primitives: kRunFloats per run
    bool selectable_ = true;
    PrimitiveSpatial<T, Opt>* wrapper_ = nullptr;
};

}  // namespace glm
