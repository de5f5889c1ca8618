#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/Vec3.h"
#include "core/tool/util/spatial/detail/StoredForm.h"

namespace glm {

// Guttman's R-tree with the quadratic split. The cost of a box is the volume of its
// circumscribed sphere. Leaves hold (box, value) entries; searches report every
// matching value to a callback that returns true to go on and false to stop.
template <typename T, typename S, int Dims, int MaxNodes, int MinNodes>
class RTree {
    static_assert(Dims == 3, "the spatial index is three-dimensional");
    static_assert(MinNodes > 0 && MinNodes * 2 <= MaxNodes + 1, "a split must leave both sides filled");

public:
    RTree() : root_(newNode(0)) {}
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;
    virtual ~RTree() = default;

    void Insert(const Box3<S>& box, const T& value) {
        Branch branch;
        branch.rect = rectOf(box);
        branch.value = value;
        insertAtLevel(std::move(branch), 0);
    }

    // Removes one leaf entry holding `value`, looked for under the branches that
    // overlap `box`; nothing happens when there is none.
    void Remove(const Box3<S>& box, const T& value) {
        std::vector<std::unique_ptr<Node>> reinsert;  // front first
        if (!removeRect(rectOf(box), value, *root_, reinsert)) return;
        for (auto it = reinsert.rbegin(); it != reinsert.rend(); ++it) {
            Node& node = **it;
            for (int i = 0; i < node.count; ++i) insertAtLevel(std::move(node.branches[i]), node.level);
        }
        if (root_->count == 1 && root_->level > 0) root_ = std::move(root_->branches[0].child);
    }

    void RemoveAll() { root_ = newNode(0); }

    // Counts the leaf entries whose boxes overlap `box` (touching counts), calling
    // `callback(value)` for each until it returns false.
    template <typename Callback>
    int BoxSearch(const Box3<S>& box, Callback&& callback) const {
        int count = 0;
        searchBox(*root_, rectOf(box), callback, count);
        return count;
    }
    int BoxSearch(const Box3<S>& box) const {
        return BoxSearch(box, [](const T&) { return true; });
    }

    // Counts the leaf entries whose boxes, widened by `tolerance` on every side, the
    // ray passes (a box wholly behind the origin is missed), calling the callback as
    // BoxSearch does.
    template <typename Callback>
    int RaySearch(const Vec3<S>& origin, const Vec3<S>& direction, double tolerance,
                  Callback&& callback) const {
        const Ray ray = makeRay(origin, direction, tolerance);
        int count = 0;
        searchRay(*root_, ray, callback, count);
        return count;
    }
    int RaySearch(const Vec3<S>& origin, const Vec3<S>& direction, double tolerance) const {
        return RaySearch(origin, direction, tolerance, [](const T&) { return true; });
    }

    // Stored form of the float trees, pre-order from the root: per node its level and
    // count, then per branch min x, y, z, max x, y, z and the value (leaf) or the
    // child's stored form. The version is passed down and not used.
    void WriteTree(detail::StoredFormWriter& out, uint32_t version = 1) const {
        static_assert(std::is_same_v<S, float>, "only element trees are stored");
        writeNode(*root_, out, version);
    }

    // Replaces the tree by a stored one. A count outside 0..MaxNodes, a level that
    // does not step down by one to 0 at the leaves, a value of `valueLimit` or more,
    // or a cut-short stream gives false and an empty tree.
    bool ReadTree(detail::StoredFormReader& in, uint32_t valueLimit, uint32_t version = 1) {
        static_assert(std::is_same_v<S, float>, "only element trees are stored");
        RemoveAll();
        if (readNode(*root_, in, -1, valueLimit, version)) return true;
        RemoveAll();
        return false;
    }

protected:
    struct Rect {
        S min[Dims] = {};
        S max[Dims] = {};
    };
    struct Node;
    struct Branch {
        Rect rect;
        std::unique_ptr<Node> child;  // internal nodes only
        T value{};                    // leaves only
    };
    // Level 0 is a leaf; a parent is one level above its children.
    struct Node {
        int count = 0;
        int level = -1;
        Branch branches[MaxNodes];
    };

    static std::unique_ptr<Node> newNode(int level) {
        auto node = std::make_unique<Node>();
        node->level = level;
        return node;
    }

    static Rect rectOf(const Box3<S>& box) {
        Rect rect;
        for (int axis = 0; axis < Dims; ++axis) {
            rect.min[axis] = box.min[axis];
            rect.max[axis] = box.max[axis];
        }
        return rect;
    }

    // The value of 4 * pi / 3 that the cost measure has always used, as a float.
    static constexpr float kUnitSphereVolume = 4.188790f;

    std::unique_ptr<Node> root_;

private:
    struct Ray {
        S origin[Dims];
        S inverse[Dims];
        double tolerance;
    };

    // Groups of a split: group[i] is 0, 1, or -1 while unassigned.
    // Deeper than any tree of 2^32 entries can grow.
    static constexpr int kMaxStoredLevel = 32;

    static void writeValue(detail::StoredFormWriter& out, const T& value) {
        if constexpr (sizeof(T) == 2) {
            out.UInt16(value);
        } else {
            out.UInt32(value);
        }
    }

    static bool readValue(detail::StoredFormReader& in, T& value) {
        if constexpr (sizeof(T) == 2) {
            uint16_t v = 0;
            if (!in.UInt16(v)) return false;
            value = T(v);
        } else {
            uint32_t v = 0;
            if (!in.UInt32(v)) return false;
            value = T(v);
        }
        return true;
    }

    static void writeNode(const Node& node, detail::StoredFormWriter& out, uint32_t version) {
        out.Int32(node.level);
        out.Int32(node.count);
        for (int i = 0; i < node.count; ++i) {
            const Branch& branch = node.branches[i];
            for (int axis = 0; axis < Dims; ++axis) out.Float(branch.rect.min[axis]);
            for (int axis = 0; axis < Dims; ++axis) out.Float(branch.rect.max[axis]);
            if (node.level < 1) {
                writeValue(out, branch.value);
            } else {
                writeNode(*branch.child, out, version);
            }
        }
    }

    // `expectedLevel` is -1 for the root.
    static bool readNode(Node& node, detail::StoredFormReader& in, int expectedLevel, uint32_t valueLimit,
                         uint32_t version) {
        int32_t level = 0;
        int32_t count = 0;
        if (!in.Int32(level) || !in.Int32(count)) return false;
        if (count < 0 || count > MaxNodes || level < 0 || level > kMaxStoredLevel) return false;
        if (expectedLevel >= 0 && level != expectedLevel) return false;
        node.level = level;
        for (int i = 0; i < count; ++i) {
            Branch& branch = node.branches[i];
            for (int axis = 0; axis < Dims; ++axis) {
                if (!in.Float(branch.rect.min[axis])) return false;
            }
            for (int axis = 0; axis < Dims; ++axis) {
                if (!in.Float(branch.rect.max[axis])) return false;
            }
            node.count = i + 1;
            if (level < 1) {
                if (!readValue(in, branch.value) || uint64_t(branch.value) >= valueLimit) return false;
            } else {
                branch.child = newNode(-1);
                if (!readNode(*branch.child, in, level - 1, valueLimit, version)) return false;
            }
        }
        return true;
    }

    struct Partition {
        int group[MaxNodes + 1];
        int count[2] = {0, 0};
        S area[2] = {0, 0};
        Rect cover[2];
        Partition() { std::fill(std::begin(group), std::end(group), -1); }
    };

    static Rect combine(const Rect& a, const Rect& b) {
        Rect rect;
        for (int axis = 0; axis < Dims; ++axis) {
            rect.min[axis] = std::min(a.min[axis], b.min[axis]);
            rect.max[axis] = std::max(a.max[axis], b.max[axis]);
        }
        return rect;
    }

    static S volume(const Rect& rect) {
        S sumOfSquares = 0;
        for (int axis = 0; axis < Dims; ++axis) {
            const S halfExtent = (rect.max[axis] - rect.min[axis]) / S(2);
            sumOfSquares += halfExtent * halfExtent;
        }
        const S radius = std::sqrt(sumOfSquares);
        return radius * radius * radius * S(kUnitSphereVolume);
    }

    static Rect cover(const Node& node) {
        Rect rect = node.branches[0].rect;
        for (int i = 1; i < node.count; ++i) rect = combine(rect, node.branches[i].rect);
        return rect;
    }

    // Touching boxes overlap. Evaluated without early exits, which mispredict in searches.
    static bool overlap(const Rect& a, const Rect& b) {
        bool apart = false;
        for (int axis = 0; axis < Dims; ++axis)
            apart |= (a.min[axis] > b.max[axis]) | (b.min[axis] > a.max[axis]);
        return !apart;
    }

    void insertAtLevel(Branch&& branch, int level) {
        std::unique_ptr<Node> split;
        if (!insertRect(std::move(branch), *root_, split, level)) return;
        auto newRoot = newNode(root_->level + 1);
        Branch first;
        first.rect = cover(*root_);
        first.child = std::move(root_);
        Branch second;
        second.rect = cover(*split);
        second.child = std::move(split);
        newRoot->branches[0] = std::move(first);
        newRoot->branches[1] = std::move(second);
        newRoot->count = 2;
        root_ = std::move(newRoot);
    }

    // True when `node` was split; `split` then holds its new sibling.
    bool insertRect(Branch&& branch, Node& node, std::unique_ptr<Node>& split, int level) {
        if (node.level == level) return addBranch(std::move(branch), node, split);
        const int index = pickBranch(branch.rect, node);
        Branch& picked = node.branches[index];
        const Rect rect = branch.rect;
        std::unique_ptr<Node> childSplit;
        if (!insertRect(std::move(branch), *picked.child, childSplit, level)) {
            picked.rect = combine(rect, picked.rect);
            return false;
        }
        picked.rect = cover(*picked.child);
        Branch sibling;
        sibling.rect = cover(*childSplit);
        sibling.child = std::move(childSplit);
        return addBranch(std::move(sibling), node, split);
    }

    // The branch whose box grows least; ties go to the smaller box, then the first.
    int pickBranch(const Rect& rect, const Node& node) const {
        int best = 0;
        S bestGrowth = 0;
        S bestArea = 0;
        for (int i = 0; i < node.count; ++i) {
            const Rect& current = node.branches[i].rect;
            const S area = volume(current);
            const S growth = volume(combine(rect, current)) - area;
            if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                best = i;
                bestGrowth = growth;
                bestArea = area;
            }
        }
        return best;
    }

    bool addBranch(Branch&& branch, Node& node, std::unique_ptr<Node>& split) {
        if (node.count < MaxNodes) {
            node.branches[node.count++] = std::move(branch);
            return false;
        }
        splitNode(node, std::move(branch), split);
        return true;
    }

    static void disconnectBranch(Node& node, int index) {
        node.branches[index] = std::move(node.branches[node.count - 1]);
        node.branches[node.count - 1] = Branch();
        --node.count;
    }

    // Quadratic split of a full node and one more branch into `node` and a new `split`.
    void splitNode(Node& node, Branch&& extra, std::unique_ptr<Node>& split) {
        constexpr int kTotal = MaxNodes + 1;
        Branch buffer[kTotal];
        for (int i = 0; i < MaxNodes; ++i) buffer[i] = std::move(node.branches[i]);
        buffer[MaxNodes] = std::move(extra);

        const Partition groups = partition(buffer);

        split = newNode(node.level);
        node.count = 0;
        for (int i = 0; i < kTotal; ++i) {
            Node& target = groups.group[i] == 0 ? node : *split;
            target.branches[target.count++] = std::move(buffer[i]);
        }
    }

    // Assigns each buffered branch to group 0 or 1 with at least MinNodes in each.
    static Partition partition(const Branch (&buffer)[MaxNodes + 1]) {
        constexpr int kTotal = MaxNodes + 1;
        Partition p;

        Rect all = buffer[0].rect;
        for (int i = 1; i < kTotal; ++i) all = combine(all, buffer[i].rect);
        const S coverVolume = volume(all);

        S volumes[kTotal];
        for (int i = 0; i < kTotal; ++i) volumes[i] = volume(buffer[i].rect);
        int seed0 = 0;
        int seed1 = 1;
        S worst = -coverVolume - S(1);
        for (int i = 0; i < kTotal - 1; ++i) {
            for (int j = i + 1; j < kTotal; ++j) {
                const S waste = volume(combine(buffer[i].rect, buffer[j].rect)) - volumes[i] - volumes[j];
                if (waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        }
        classify(p, buffer[seed0].rect, seed0, 0);
        classify(p, buffer[seed1].rect, seed1, 1);

        while (p.count[0] + p.count[1] < kTotal && p.count[0] < kTotal - MinNodes &&
               p.count[1] < kTotal - MinNodes) {
            int chosen = -1;
            int chosenGroup = 0;
            S biggest = S(-1);
            for (int i = 0; i < kTotal; ++i) {
                if (p.group[i] >= 0) continue;
                const S growth0 = volume(combine(buffer[i].rect, p.cover[0])) - p.area[0];
                const S growth1 = volume(combine(buffer[i].rect, p.cover[1])) - p.area[1];
                S diff = growth1 - growth0;
                int g = 0;
                if (!(diff >= 0)) {
                    g = 1;
                    diff = -diff;
                }
                if (chosen < 0 ? diff > biggest
                               : (diff > biggest || (diff == biggest && p.count[g] < p.count[chosenGroup]))) {
                    chosen = i;
                    chosenGroup = g;
                    biggest = diff;
                }
            }
            // Non-finite boxes compare with nothing: give the next entry to the smaller group.
            if (chosen < 0) {
                for (chosen = 0; p.group[chosen] >= 0; ++chosen) {
                }
                chosenGroup = p.count[0] <= p.count[1] ? 0 : 1;
            }
            classify(p, buffer[chosen].rect, chosen, chosenGroup);
        }
        if (p.count[0] + p.count[1] < kTotal) {
            const int rest = p.count[0] >= kTotal - MinNodes ? 1 : 0;
            for (int i = 0; i < kTotal; ++i) {
                if (p.group[i] < 0) classify(p, buffer[i].rect, i, rest);
            }
        }
        return p;
    }

    static void classify(Partition& p, const Rect& rect, int index, int group) {
        p.group[index] = group;
        p.cover[group] = p.count[group] == 0 ? rect : combine(rect, p.cover[group]);
        p.area[group] = volume(p.cover[group]);
        ++p.count[group];
    }

    bool removeRect(const Rect& rect, const T& value, Node& node,
                    std::vector<std::unique_ptr<Node>>& reinsert) {
        if (node.level == 0) {
            for (int i = 0; i < node.count; ++i) {
                if (node.branches[i].value == value) {
                    disconnectBranch(node, i);
                    return true;
                }
            }
            return false;
        }
        for (int i = 0; i < node.count; ++i) {
            Branch& branch = node.branches[i];
            if (!overlap(rect, branch.rect) || !removeRect(rect, value, *branch.child, reinsert)) continue;
            if (branch.child->count >= MinNodes) {
                branch.rect = cover(*branch.child);
            } else {
                reinsert.push_back(std::move(branch.child));
                disconnectBranch(node, i);
            }
            return true;
        }
        return false;
    }

    template <typename Callback>
    static bool searchBox(const Node& node, const Rect& rect, Callback& callback, int& count) {
        if (node.level > 0) {
            for (int i = 0; i < node.count; ++i) {
                const Branch& branch = node.branches[i];
                if (overlap(rect, branch.rect) && !searchBox(*branch.child, rect, callback, count))
                    return false;
            }
            return true;
        }
        for (int i = 0; i < node.count; ++i) {
            const Branch& branch = node.branches[i];
            if (!overlap(rect, branch.rect)) continue;
            ++count;
            if (!callback(branch.value)) return false;
        }
        return true;
    }

    static Ray makeRay(const Vec3<S>& origin, const Vec3<S>& direction, double tolerance) {
        constexpr S kInverseLimit = S(1e9);
        const S o[3] = {origin.x, origin.y, origin.z};
        const S d[3] = {direction.x, direction.y, direction.z};
        Ray ray;
        ray.tolerance = tolerance;
        for (int axis = 0; axis < Dims; ++axis) {
            ray.origin[axis] = o[axis];
            ray.inverse[axis] = std::clamp(S(1) / d[axis], -kInverseLimit, kInverseLimit);
        }
        return ray;
    }

    // Slab test against the box widened by the tolerance.
    static bool rayHitsBox(const Ray& ray, const Rect& rect) {
        S nearT[Dims];
        S farT[Dims];
        for (int axis = 0; axis < Dims; ++axis) {
            const S lo = S(double(rect.min[axis]) - ray.tolerance);
            const S hi = S(double(rect.max[axis]) + ray.tolerance);
            const S inv = ray.inverse[axis];
            if (inv >= 0) {
                nearT[axis] = (lo - ray.origin[axis]) * inv;
                farT[axis] = (hi - ray.origin[axis]) * inv;
            } else {
                nearT[axis] = (hi - ray.origin[axis]) * inv;
                farT[axis] = (lo - ray.origin[axis]) * inv;
            }
        }
        if (nearT[0] > farT[1] || nearT[1] > farT[0]) return false;
        S nearest = std::max(nearT[0], nearT[1]);
        S farthest = std::min(farT[0], farT[1]);
        if (nearest > farT[2] || nearT[2] > farthest) return false;
        nearest = std::max(nearT[2], nearest);
        farthest = std::min(farT[2], farthest);
        return nearest >= 0 || farthest >= 0;
    }

    template <typename Callback>
    static bool searchRay(const Node& node, const Ray& ray, Callback& callback, int& count) {
        if (node.level > 0) {
            for (int i = 0; i < node.count; ++i) {
                const Branch& branch = node.branches[i];
                if (rayHitsBox(ray, branch.rect) && !searchRay(*branch.child, ray, callback, count))
                    return false;
            }
            return true;
        }
        for (int i = 0; i < node.count; ++i) {
            const Branch& branch = node.branches[i];
            if (!rayHitsBox(ray, branch.rect)) continue;
            ++count;
            if (!callback(branch.value)) return false;
        }
        return true;
    }
};

}  // namespace glm
