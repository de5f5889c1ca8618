#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/Vec3.h"
#include "core/tool/util/spatial/detail/SpatialOrder.h"
#include "core/tool/util/spatial/detail/StoredForm.h"

namespace glm {

// Guttman's R-tree with the quadratic split. The cost of a box is the volume of its
// circumscribed sphere. Leaves hold (box, value) entries; searches report every
// matching value to a callback that returns true to go on and false to stop.
// The nodes live in one array and name their children by position in it; a tree
// made whole at once (Load) is packed from spatially sorted entries.
template <typename T, typename S, int Dims, int MaxNodes, int MinNodes>
class RTree {
    static_assert(Dims == 3, "the spatial index is three-dimensional");
    static_assert(MinNodes > 0 && MinNodes * 2 <= MaxNodes + 1, "a split must leave both sides filled");

public:
    struct Entry {
        Box3<S> box;
        T value{};
    };

    RTree() { RemoveAll(); }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;
    virtual ~RTree() = default;

    void Insert(const Box3<S>& box, const T& value) {
        searchNodes_.clear();
        Branch branch;
        branch.rect = rectOf(box);
        branch.value = value;
        insertAtLevel(branch, 0);
    }

    // Removes one leaf entry holding `value`, looked for under the branches that
    // overlap `box`; nothing happens when there is none.
    void Remove(const Box3<S>& box, const T& value) {
        searchNodes_.clear();
        std::vector<NodeIndex> reinsert;  // front first
        if (!removeRect(rectOf(box), value, root_, reinsert)) return;
        for (auto it = reinsert.rbegin(); it != reinsert.rend(); ++it) {
            const Node orphan = nodes_[*it];
            freeNode(*it);
            for (int i = 0; i < orphan.count; ++i) insertAtLevel(orphan.branches[i], orphan.level);
        }
        const Node& root = nodes_[root_];
        if (root.count == 1 && root.level > 0) {
            const NodeIndex old = root_;
            root_ = root.branches[0].child;
            freeNode(old);
        }
    }

    void RemoveAll() {
        nodes_.clear();
        free_.clear();
        searchNodes_.clear();
        root_ = newNode(0);
    }

    // Replaces the tree by one holding the entries: nodes as full as an even share
    // allows (at least MinNodes below the root), each grouping entries or nodes
    // that lie close together.
    void Load(const std::vector<Entry>& entries) {
        RemoveAll();
        if (entries.empty()) return;
        std::vector<Branch> level;
        level.reserve(entries.size());
        for (const Entry& entry : entries) {
            Branch branch;
            branch.rect = rectOf(entry.box);
            branch.value = entry.value;
            level.push_back(branch);
        }
        nodes_.clear();
        nodes_.reserve(packedNodeCount(entries.size()));
        for (int height = 0;; ++height) {
            if (level.size() <= size_t(MaxNodes)) {
                root_ = packNode(level.begin(), level.end(), height);
                fillSearchNodes();
                return;
            }
            level = packLevel(level, height);
        }
    }

    // Counts the leaf entries whose boxes overlap `box` (touching counts), calling
    // `callback(value)` for each until it returns false.
    template <typename Callback>
    int BoxSearch(const Box3<S>& box, Callback&& callback) const {
        int count = 0;
        if (searchNodes_.empty()) {
            searchBox(root_, rectOf(box), callback, count);
        } else {
            searchBoxAcross(root_, rectOf(box), callback, count);
        }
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
        searchRay(root_, ray, callback, count);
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
        writeNode(root_, out, version);
    }

    // Replaces the tree by a stored one. A count outside 0..MaxNodes, a level that
    // does not step down by one to 0 at the leaves, a value of `valueLimit` or more,
    // or a cut-short stream gives false and an empty tree.
    bool ReadTree(detail::StoredFormReader& in, uint32_t valueLimit, uint32_t version = 1) {
        static_assert(std::is_same_v<S, float>, "only element trees are stored");
        RemoveAll();
        if (readNode(root_, in, -1, valueLimit, version)) {
            fillSearchNodes();
            return true;
        }
        RemoveAll();
        return false;
    }

protected:
    using NodeIndex = int32_t;
    static constexpr NodeIndex kNoNode = -1;

    struct Rect {
        S min[Dims] = {};
        S max[Dims] = {};
    };
    struct Branch {
        Rect rect;
        NodeIndex child = kNoNode;  // internal nodes only
        T value{};                  // leaves only
    };
    // Level 0 is a leaf; a parent is one level above its children.
    struct Node {
        int count = 0;
        int level = -1;
        Branch branches[MaxNodes];
    };

    const Node& root() const { return nodes_[root_]; }
    const Node& childOf(const Branch& branch) const { return nodes_[branch.child]; }

    // May move every node: take no reference to one across this call.
    NodeIndex newNode(int level) {
        NodeIndex index;
        if (free_.empty()) {
            index = NodeIndex(nodes_.size());
            nodes_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
            nodes_[index] = Node();
        }
        nodes_[index].level = level;
        return index;
    }

    void freeNode(NodeIndex index) { free_.push_back(index); }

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

    std::vector<Node> nodes_;
    std::vector<NodeIndex> free_;
    NodeIndex root_ = kNoNode;

    // Box searches of a tree made whole at once (Load, ReadTree) read a copy of
    // its nodes, same positions, with the branch boxes laid out axis by axis so
    // that the overlap tests of a node's branches run side by side. Insert and
    // Remove drop the copy.
    struct SearchNode {
        S min[Dims][MaxNodes] = {};
        S max[Dims][MaxNodes] = {};
        NodeIndex child[MaxNodes] = {};
        T value[MaxNodes] = {};
        int count = 0;
        int level = -1;
    };
    std::vector<SearchNode> searchNodes_;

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

    void writeNode(NodeIndex index, detail::StoredFormWriter& out, uint32_t version) const {
        const Node& node = nodes_[index];
        out.Int32(node.level);
        out.Int32(node.count);
        for (int i = 0; i < node.count; ++i) {
            const Branch& branch = node.branches[i];
            for (int axis = 0; axis < Dims; ++axis) out.Float(branch.rect.min[axis]);
            for (int axis = 0; axis < Dims; ++axis) out.Float(branch.rect.max[axis]);
            if (node.level < 1) {
                writeValue(out, branch.value);
            } else {
                writeNode(branch.child, out, version);
            }
        }
    }

    // `expectedLevel` is -1 for the root.
    bool readNode(NodeIndex index, detail::StoredFormReader& in, int expectedLevel, uint32_t valueLimit,
                  uint32_t version) {
        int32_t level = 0;
        int32_t count = 0;
        if (!in.Int32(level) || !in.Int32(count)) return false;
        if (count < 0 || count > MaxNodes || level < 0 || level > kMaxStoredLevel) return false;
        if (expectedLevel >= 0 && level != expectedLevel) return false;
        nodes_[index].level = level;
        for (int i = 0; i < count; ++i) {
            Branch branch;
            for (int axis = 0; axis < Dims; ++axis) {
                if (!in.Float(branch.rect.min[axis])) return false;
            }
            for (int axis = 0; axis < Dims; ++axis) {
                if (!in.Float(branch.rect.max[axis])) return false;
            }
            if (level < 1) {
                if (!readValue(in, branch.value) || uint64_t(branch.value) >= valueLimit) return false;
            } else {
                branch.child = newNode(-1);
            }
            nodes_[index].branches[i] = branch;
            nodes_[index].count = i + 1;
            if (level >= 1 && !readNode(branch.child, in, level - 1, valueLimit, version)) return false;
        }
        return true;
    }

    // Nodes a packed tree of `count` entries needs.
    static size_t packedNodeCount(size_t count) {
        size_t nodes = 1;
        while (count > size_t(MaxNodes)) {
            count = (count + MaxNodes - 1) / MaxNodes;
            nodes += count;
        }
        return nodes;
    }

    template <typename It>
    NodeIndex packNode(It first, It last, int level) {
        const NodeIndex index = newNode(level);
        Node& node = nodes_[index];
        for (It it = first; it != last; ++it) node.branches[node.count++] = *it;
        return index;
    }

    // Groups a level of branches into nodes, returning the branches of the level above.
    std::vector<Branch> packLevel(std::vector<Branch>& level, int height) {
        const size_t count = level.size();
        const size_t groups = (count + MaxNodes - 1) / MaxNodes;
        const auto boundary = [&](size_t group) { return group * count / groups; };
        detail::OrderInChunks(level, groups, boundary, [](const Branch& branch, int axis) {
            return branch.rect.min[axis] + branch.rect.max[axis];
        });
        std::vector<Branch> parents(groups);
        for (size_t g = 0; g < groups; ++g) {
            const auto first = level.begin() + std::ptrdiff_t(boundary(g));
            const auto last = level.begin() + std::ptrdiff_t(boundary(g + 1));
            parents[g].child = packNode(first, last, height);
            parents[g].rect = cover(nodes_[parents[g].child]);
        }
        return parents;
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

    void insertAtLevel(const Branch& branch, int level) {
        NodeIndex split = kNoNode;
        if (!insertRect(branch, root_, split, level)) return;
        const NodeIndex newRoot = newNode(nodes_[root_].level + 1);
        Branch first;
        first.rect = cover(nodes_[root_]);
        first.child = root_;
        Branch second;
        second.rect = cover(nodes_[split]);
        second.child = split;
        Node& top = nodes_[newRoot];
        top.branches[0] = first;
        top.branches[1] = second;
        top.count = 2;
        root_ = newRoot;
    }

    // True when the node was split; `split` then names its new sibling.
    bool insertRect(const Branch& branch, NodeIndex index, NodeIndex& split, int level) {
        if (nodes_[index].level == level) return addBranch(branch, index, split);
        const int picked = pickBranch(branch.rect, nodes_[index]);
        const NodeIndex child = nodes_[index].branches[picked].child;
        NodeIndex childSplit = kNoNode;
        if (!insertRect(branch, child, childSplit, level)) {
            Rect& rect = nodes_[index].branches[picked].rect;
            rect = combine(branch.rect, rect);
            return false;
        }
        nodes_[index].branches[picked].rect = cover(nodes_[child]);
        Branch sibling;
        sibling.rect = cover(nodes_[childSplit]);
        sibling.child = childSplit;
        return addBranch(sibling, index, split);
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

    bool addBranch(const Branch& branch, NodeIndex index, NodeIndex& split) {
        Node& node = nodes_[index];
        if (node.count < MaxNodes) {
            node.branches[node.count++] = branch;
            return false;
        }
        splitNode(index, branch, split);
        return true;
    }

    static void disconnectBranch(Node& node, int index) {
        node.branches[index] = node.branches[node.count - 1];
        node.branches[node.count - 1] = Branch();
        --node.count;
    }

    // Quadratic split of a full node and one more branch into the node and a new `split`.
    void splitNode(NodeIndex index, const Branch& extra, NodeIndex& split) {
        constexpr int kTotal = MaxNodes + 1;
        Branch buffer[kTotal];
        for (int i = 0; i < MaxNodes; ++i) buffer[i] = nodes_[index].branches[i];
        buffer[MaxNodes] = extra;

        const Partition groups = partition(buffer);

        split = newNode(nodes_[index].level);
        Node& node = nodes_[index];
        Node& sibling = nodes_[split];
        for (Branch& branch : node.branches) branch = Branch();
        node.count = 0;
        for (int i = 0; i < kTotal; ++i) {
            Node& target = groups.group[i] == 0 ? node : sibling;
            target.branches[target.count++] = buffer[i];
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

    bool removeRect(const Rect& rect, const T& value, NodeIndex index, std::vector<NodeIndex>& reinsert) {
        Node& node = nodes_[index];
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
            if (!overlap(rect, branch.rect) || !removeRect(rect, value, branch.child, reinsert)) continue;
            const Node& child = nodes_[branch.child];
            if (child.count >= MinNodes) {
                branch.rect = cover(child);
            } else {
                reinsert.push_back(branch.child);
                disconnectBranch(node, i);
            }
            return true;
        }
        return false;
    }

    void fillSearchNodes() {
        searchNodes_.assign(nodes_.size(), SearchNode());
        for (size_t n = 0; n < nodes_.size(); ++n) {
            const Node& node = nodes_[n];
            SearchNode& copy = searchNodes_[n];
            copy.count = node.count;
            copy.level = node.level;
            for (int i = 0; i < node.count; ++i) {
                for (int axis = 0; axis < Dims; ++axis) {
                    copy.min[axis][i] = node.branches[i].rect.min[axis];
                    copy.max[axis][i] = node.branches[i].rect.max[axis];
                }
                copy.child[i] = node.branches[i].child;
                copy.value[i] = node.branches[i].value;
            }
        }
    }

    // searchBox over the search copy: the same branches in the same order.
    template <typename Callback>
    bool searchBoxAcross(NodeIndex index, const Rect& rect, Callback& callback, int& count) const {
        const SearchNode& node = searchNodes_[index];
        unsigned overlapping = 0;
        for (int i = 0; i < MaxNodes; ++i) {
            bool apart = false;
            for (int axis = 0; axis < Dims; ++axis)
                apart |= (rect.min[axis] > node.max[axis][i]) | (node.min[axis][i] > rect.max[axis]);
            overlapping |= unsigned(!apart) << i;
        }
        overlapping &= (1u << node.count) - 1u;
        for (; overlapping != 0; overlapping &= overlapping - 1) {
            const int i = __builtin_ctz(overlapping);
            if (node.level > 0) {
                if (!searchBoxAcross(node.child[i], rect, callback, count)) return false;
            } else {
                ++count;
                if (!callback(node.value[i])) return false;
            }
        }
        return true;
    }

    template <typename Callback>
    bool searchBox(NodeIndex index, const Rect& rect, Callback& callback, int& count) const {
        const Node& node = nodes_[index];
        if (node.level > 0) {
            for (int i = 0; i < node.count; ++i) {
                const Branch& branch = node.branches[i];
                if (overlap(rect, branch.rect) && !searchBox(branch.child, rect, callback, count))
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
    bool searchRay(NodeIndex index, const Ray& ray, Callback& callback, int& count) const {
        const Node& node = nodes_[index];
        if (node.level > 0) {
            for (int i = 0; i < node.count; ++i) {
                const Branch& branch = node.branches[i];
                if (rayHitsBox(ray, branch.rect) && !searchRay(branch.child, ray, callback, count))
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
