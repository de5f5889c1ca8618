/*
 * Checks the R-tree, which stores values under boxes and finds them by box or ray, with at most 8
 * branches in a node and at least 4 below the root. InspectedTree opens up the nodes, and its
 * CheckStructure walks the whole tree and returns the entry count, so tests can verify shape and
 * content in one call. Trees are built by single inserts, by bulk loading and by reading stored
 * bytes, then searched, shrunk or checked again. Removal needs the same box as insertion, which is
 * why boxOfValue derives a fixed box from each value.
 */
#include "core/tool/util/spatial/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/tool/util/spatial/tests/StoredBytes.h"

namespace {

using glm::Box3;
using glm::Vec3;

// Exposes the nodes for structural checks.
template <typename T, typename S>
class InspectedTree : public glm::RTree<T, S, 3, 8, 4> {
    using Base = glm::RTree<T, S, 3, 8, 4>;

public:
    // The base class depends on the template parameters, so its members are found only through
    // this->.
    int RootLevel() const { return this->root().level; }
    int RootCount() const { return this->root().count; }
    std::vector<int> ChildCounts() const {
        std::vector<int> counts;
        // Works only while the root is above leaf level; in a leaf the branches hold values, not
        // children.
        for (int i = 0; i < this->root().count; ++i) counts.push_back(this->childOf(this->root().branches[i]).count);
        return counts;
    }

    // Levels step down to 0 at the leaves, nodes below the root hold 4 to 8 branches
    // and every branch box covers its child. Returns the number of leaf entries.
    int CheckStructure() const { return checkNode(this->root(), true); }

private:
    using Node = typename Base::Node;

    // Recurses to the leaves and adds up their entries. The root is exempt from the minimum
    // because a small tree has no other node. Boxes are tested for covering, not for tightness, so
    // one larger than needed passes. EXPECT is used since ASSERT cannot return from a function
    // with a result.
    int checkNode(const Node& node, bool isRoot) const {
        EXPECT_LE(node.count, 8);
        if (!isRoot) {
            EXPECT_GE(node.count, 4);
        }
        if (node.level == 0) return node.count;
        int entries = 0;
        for (int i = 0; i < node.count; ++i) {
            const auto& branch = node.branches[i];
            const Node& child = this->childOf(branch);
            EXPECT_EQ(child.level, node.level - 1);
            for (int c = 0; c < child.count; ++c) {
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_LE(branch.rect.min[axis], child.branches[c].rect.min[axis]);
                    EXPECT_GE(branch.rect.max[axis], child.branches[c].rect.max[axis]);
                }
            }
            entries += checkNode(child, false);
        }
        return entries;
    }
};

using DoubleTree = InspectedTree<int, double>;

Box3<double> cube(double x, double y, double z, double size) {
    return Box3<double>({x, y, z}, {x + size, y + size, z + size});
}

// Neighbouring boxes may overlap, so the search can meet other values; only matches are counted.
// Returning true keeps the search going, which lets duplicates show up as 2.
int countFound(const DoubleTree& tree, const Box3<double>& box, int value) {
    int found = 0;
    tree.BoxSearch(box, [&](const int& v) {
        found += v == value;
        return true;
    });
    return found;
}

TEST(RTreeTest, NewTreeFindsNothing) {
    DoubleTree tree;
    int calls = 0;
    // The comma counts the call first and then yields true, the signal to continue.
    const auto count = [&](const int&) { return ++calls, true; };
    EXPECT_EQ(tree.BoxSearch(cube(-1e9, -1e9, -1e9, 2e9), count), 0);
    EXPECT_EQ(tree.RaySearch({0, 0, 0}, {1, 0, 0}, 1.0, count), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tree.RootLevel(), 0);
}

// Nine entries exceed one node, and with at least 4 on each side the only possible split is 4 and
// 5. The counts are sorted because either half may come first.
TEST(RTreeTest, NinthEntrySplitsTheRootIntoFourAndFive) {
    DoubleTree tree;
    for (int i = 0; i < 9; ++i) tree.Insert(cube(i * 10, 0, 0, 1), i);
    EXPECT_EQ(tree.RootLevel(), 1);
    ASSERT_EQ(tree.RootCount(), 2);
    std::vector<int> counts = tree.ChildCounts();
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{4, 5}));
    EXPECT_EQ(tree.CheckStructure(), 9);
}

enum class Order { Ascending, Descending, Shuffled };

struct GrowShrinkCase {
    int size;
    Order insertOrder;
    Order removeOrder;
};

// Produces 0 to size - 1 in the wanted order. A fixed seed repeats the same shuffle with a given
// standard library, though std::shuffle may differ between libraries.
std::vector<int> ordered(int size, Order order, unsigned seed) {
    std::vector<int> values(size);
    std::iota(values.begin(), values.end(), 0);
    if (order == Order::Descending) std::reverse(values.begin(), values.end());
    if (order == Order::Shuffled) std::shuffle(values.begin(), values.end(), std::mt19937(seed));
    return values;
}

class RTreeGrowShrinkTest : public ::testing::TestWithParam<GrowShrinkCase> {};

// Boxes on a scattered grid: value v sits at a fixed place whatever the order.
Box3<double> boxOfValue(int v) {
    // The moduli are primes, so a corner repeats only after 101 * 97 * 89 values, far beyond the
    // 2000 used. Value 3 lands at (10, 62, 33). No coordinate exceeds 101.5, which leaves 500 and
    // 1000 free for boxes meant to lie elsewhere.
    return cube((v * 37) % 101, (v * 53) % 97, (v * 11) % 89, 1.5);
}

TEST_P(RTreeGrowShrinkTest, EveryBoxStaysFindableThroughInsertsAndRemoves) {
    const GrowShrinkCase c = GetParam();
    DoubleTree tree;
    // Seed 7 here and 11 for the removal keep two shuffled orders from being the same.
    for (int v : ordered(c.size, c.insertOrder, 7)) tree.Insert(boxOfValue(v), v);
    ASSERT_EQ(tree.CheckStructure(), c.size);
    for (int v = 0; v < c.size; ++v) ASSERT_EQ(countFound(tree, boxOfValue(v), v), 1) << v;

    const std::vector<int> removal = ordered(c.size, c.removeOrder, 11);
    for (size_t i = 0; i < removal.size(); ++i) {
        tree.Remove(boxOfValue(removal[i]), removal[i]);
        // Every value is searched at each check, so this is done only halfway and at the end. With
        // 9 entries the first check follows the fourth removal: i is 3, 9 - 3 - 1 = 5 remain, and
        // exactly the values at positions above 3 must still be found. A single entry has no
        // halfway check.
        if (i + 1 == removal.size() / 2 || i + 1 == removal.size()) {
            ASSERT_EQ(tree.CheckStructure(), int(removal.size() - i - 1));
            for (size_t k = 0; k < removal.size(); ++k)
                ASSERT_EQ(countFound(tree, boxOfValue(removal[k]), removal[k]), k > i ? 1 : 0);
        }
    }
    // Removing everything must also fold the levels back into one empty leaf.
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.RootCount(), 0);
}

// Sizes 8 and 9 lie on either side of the first split. 300 entries need at least three levels and
// 2000 at least four, since three levels hold no more than 8 * 8 * 8 = 512.
INSTANTIATE_TEST_SUITE_P(SizesAndOrders, RTreeGrowShrinkTest,
                         ::testing::Values(GrowShrinkCase{1, Order::Ascending, Order::Ascending},
                                           GrowShrinkCase{8, Order::Ascending, Order::Descending},
                                           GrowShrinkCase{9, Order::Descending, Order::Ascending},
                                           GrowShrinkCase{40, Order::Shuffled, Order::Shuffled},
                                           GrowShrinkCase{300, Order::Ascending, Order::Shuffled},
                                           GrowShrinkCase{300, Order::Descending, Order::Descending},
                                           GrowShrinkCase{2000, Order::Shuffled, Order::Ascending},
                                           GrowShrinkCase{2000, Order::Shuffled, Order::Shuffled}));

// Equal box and value may be stored twice, and each call takes out one. The third call finds
// nothing and must leave the tree intact.
TEST(RTreeTest, DuplicateValuesAreRemovedOnePerCall) {
    DoubleTree tree;
    tree.Insert(cube(0, 0, 0, 1), 5);
    tree.Insert(cube(0, 0, 0, 1), 5);
    EXPECT_EQ(countFound(tree, cube(0, 0, 0, 1), 5), 2);
    tree.Remove(cube(0, 0, 0, 1), 5);
    EXPECT_EQ(countFound(tree, cube(0, 0, 0, 1), 5), 1);
    tree.Remove(cube(0, 0, 0, 1), 5);
    EXPECT_EQ(countFound(tree, cube(0, 0, 0, 1), 5), 0);
    tree.Remove(cube(0, 0, 0, 1), 5);
    EXPECT_EQ(tree.CheckStructure(), 0);
}

// Bounds are inclusive: sharing the plane x = 1 counts as overlap, while a gap of 1e-7 does not.
// Without a callback the search just returns the number found.
TEST(RTreeTest, BoxTouchingAFaceOverlaps) {
    DoubleTree tree;
    tree.Insert(cube(0, 0, 0, 1), 1);
    EXPECT_EQ(tree.BoxSearch(cube(1, 0, 0, 1)), 1);
    EXPECT_EQ(tree.BoxSearch(cube(1.0000001, 0, 0, 1)), 0);
}

TEST(RTreeTest, CallbackReturningFalseStopsTheSearch) {
    DoubleTree tree;
    for (int i = 0; i < 50; ++i) tree.Insert(cube(0, 0, 0, 1), i);
    int calls = 0;
    // The entry on which the callback stops is still counted, hence 1 and not 0.
    EXPECT_EQ(tree.BoxSearch(cube(0, 0, 0, 1), [&](const int&) { return ++calls, false; }), 1);
    EXPECT_EQ(calls, 1);
}

struct RayCase {
    const char* name;
    Vec3<double> origin;
    Vec3<double> direction;
    double tolerance;
    bool hits;
};

// The ray runs one way only, so a box behind the origin is missed, but an origin inside the box
// hits. At x = 1.05 the ray passes 0.05 beside the face, which only the tolerance of 0.1 bridges.
// The direction need not have length 1. "Oblique past" keeps y at -3 and so stays outside 0..1.
TEST(RTreeTest, RaySearchFollowsTheRayAndItsTolerance) {
    const RayCase cases[] = {
        {"down from above", {0.5, 0.5, 5}, {0, 0, -1}, 0, true},
        {"down from below", {0.5, 0.5, -5}, {0, 0, -1}, 0, false},
        {"down from inside", {0.5, 0.5, 0.5}, {0, 0, -1}, 0, true},
        {"0.05 beside, tolerance 0.1", {1.05, 0.5, 5}, {0, 0, -1}, 0.1, true},
        {"0.05 beside, no tolerance", {1.05, 0.5, 5}, {0, 0, -1}, 0, false},
        {"oblique through", {-5, -5, -5}, {1, 1, 1}, 0, true},
        {"oblique past", {-5, -3, -5}, {1, 0, 1}, 0, false},
    };
    for (const RayCase& c : cases) {
        DoubleTree tree;
        tree.Insert(cube(0, 0, 0, 1), 1);
        EXPECT_EQ(tree.RaySearch(c.origin, c.direction, c.tolerance) == 1, c.hits) << c.name;
        // The same cases run with float coordinates, where rounding is coarser, and must give the
        // same answers.
        InspectedTree<unsigned, float> floatTree;
        floatTree.Insert(Box3<float>({0, 0, 0}, {1, 1, 1}), 1);
        const Vec3<float> o{float(c.origin.x), float(c.origin.y), float(c.origin.z)};
        const Vec3<float> d{float(c.direction.x), float(c.direction.y), float(c.direction.z)};
        EXPECT_EQ(floatTree.RaySearch(o, d, c.tolerance) == 1, c.hits) << c.name << " (float)";
    }
}

TEST(RTreeTest, RemovingTheOnlyEntryLeavesAnEmptyLeafRoot) {
    DoubleTree tree;
    tree.Insert(cube(0, 0, 0, 1), 1);
    tree.Remove(cube(0, 0, 0, 1), 1);
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.RootCount(), 0);
    EXPECT_EQ(tree.BoxSearch(cube(0, 0, 0, 1)), 0);
}

// Box and value must both match. The first call has the right box with a value not stored, the
// second a stored value with a box far from where it lies.
TEST(RTreeTest, RemoveOfAnAbsentValueChangesNothing) {
    DoubleTree tree;
    for (int i = 0; i < 20; ++i) tree.Insert(boxOfValue(i), i);
    tree.Remove(boxOfValue(3), 99);
    tree.Remove(cube(1000, 1000, 1000, 1), 3);
    EXPECT_EQ(tree.CheckStructure(), 20);
    EXPECT_EQ(countFound(tree, boxOfValue(3), 3), 1);
}

TEST(RTreeLoadTest, PackedTreesHoldEveryEntryInFilledNodes) {
    // Sizes just above a multiple of 8 are the hard ones: 9 cannot be packed as 8 + 1, because a
    // node below the root needs at least 4 entries.
    for (int size : {0, 1, 8, 9, 16, 17, 64, 65, 1000}) {
        std::vector<DoubleTree::Entry> entries;
        for (int v = 0; v < size; ++v) entries.push_back({boxOfValue(v), v});
        DoubleTree tree;
        // Present before loading and expected to be gone afterwards: Load replaces the content
        // instead of adding to it.
        tree.Insert(cube(500, 500, 500, 1), -1);
        tree.Load(entries);
        ASSERT_EQ(tree.CheckStructure(), size) << size;
        EXPECT_EQ(tree.RootLevel() == 0, size <= 8) << size;
        for (int v = 0; v < size; ++v) ASSERT_EQ(countFound(tree, boxOfValue(v), v), 1) << size << " " << v;
        EXPECT_EQ(countFound(tree, cube(500, 500, 500, 1), -1), 0) << size;
        // A packed tree grows and shrinks like any other.
        tree.Insert(cube(500, 500, 500, 1), -1);
        // Removes the even values, which leaves size / 2 odd ones plus the entry just inserted.
        // For 9, five go and four stay, giving 5 in all.
        for (int v = 0; v < size; v += 2) tree.Remove(boxOfValue(v), v);
        EXPECT_EQ(tree.CheckStructure(), size / 2 + 1) << size;
        EXPECT_EQ(countFound(tree, cube(500, 500, 500, 1), -1), 1) << size;
    }
}

using FloatTree = InspectedTree<unsigned, float>;

TEST(RTreeStoredFormTest, RoundTripKeepsEveryEntry) {
    FloatTree tree;
    for (unsigned i = 0; i < 200; ++i) {
        const Box3<double> b = boxOfValue(int(i));
        tree.Insert(Box3<float>({float(b.min[0]), float(b.min[1]), float(b.min[2])},
                                {float(b.max[0]), float(b.max[1]), float(b.max[2])}),
                    i * 16);
    }
    spatial_test::StoredBytesWriter writer;
    tree.WriteTree(writer.Out());
    const std::vector<uint8_t> bytes = writer.Bytes();

    FloatTree copy;
    spatial_test::StoredBytesReader reader(bytes);
    // The second argument is an exclusive upper limit for values. The largest stored is 199 * 16 =
    // 3184, below 3200.
    ASSERT_TRUE(copy.ReadTree(reader.In(), 200 * 16));
    EXPECT_EQ(copy.CheckStructure(), 200);
    EXPECT_EQ(copy.RootLevel(), tree.RootLevel());
    for (unsigned i = 0; i < 200; ++i) {
        const Box3<double> b = boxOfValue(int(i));
        const Box3<float> fb({float(b.min[0]), float(b.min[1]), float(b.min[2])},
                             {float(b.max[0]), float(b.max[1]), float(b.max[2])});
        int found = 0;
        copy.BoxSearch(fb, [&](const unsigned& v) { return found += v == i * 16, true; });
        EXPECT_EQ(found, 1);
    }
}

// A leaf entry takes the width of the tree's value type, here 2 bytes, for 34 in total. Level and
// count fill bytes 0 to 7 and the six floats 8 to 31, so the value starts at 32. Byte 11 is the
// high byte of the first float, the box's lowest x.
TEST(RTreeStoredFormTest, LeafLayoutIsLevelCountBoxValue) {
    InspectedTree<unsigned short, float> tree;
    tree.Insert(Box3<float>({1, 2, 3}, {4, 5, 6}), 7);
    spatial_test::StoredBytesWriter writer;
    tree.WriteTree(writer.Out());
    const std::vector<uint8_t> bytes = writer.Bytes();
    ASSERT_EQ(bytes.size(), 4u + 4u + 24u + 2u);
    EXPECT_EQ(bytes[4], 1);         // count, little-endian
    EXPECT_EQ(bytes[32], 7);        // 16-bit value
    EXPECT_EQ(bytes[8 + 3], 0x3F);  // 1.0f = 0x3F800000
}

// Stored bytes of a leaf root with one branch whose count and level the test forges.
std::vector<uint8_t> forgedLeaf(int32_t level, int32_t count, uint32_t value) {
    spatial_test::StoredBytesWriter writer;
    writer.Out().Int32(level);
    writer.Out().Int32(count);
    // Rising numbers keep each minimum below its maximum, so the box gives no reason for a
    // refusal.
    for (int i = 0; i < 6; ++i) writer.Out().Float(float(i));
    writer.Out().UInt32(value);
    return writer.Bytes();
}

// Each case breaks one rule of the stored form. Level 1 makes the reader expect a child node where
// only a 4-byte value follows. The value 100 equals the limit passed to ReadTree and is therefore
// already too large.
TEST(RTreeStoredFormTest, RefusesForgedTrees) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = forgedLeaf(0, 1, 3);
    cut.pop_back();
    const Case cases[] = {
        {"count above 8", forgedLeaf(0, 9, 3)},
        {"negative count", forgedLeaf(0, -1, 3)},
        {"negative level", forgedLeaf(-1, 1, 3)},
        {"internal node without children", forgedLeaf(1, 1, 3)},
        {"value beyond the elements", forgedLeaf(0, 1, 100)},
        {"cut short", cut},
    };
    for (const Case& c : cases) {
        FloatTree tree;
        // This entry must vanish too: a refused read leaves an empty tree, not the former content.
        tree.Insert(Box3<float>({0, 0, 0}, {1, 1, 1}), 1);
        spatial_test::StoredBytesReader reader(c.bytes);
        EXPECT_FALSE(tree.ReadTree(reader.In(), 100)) << c.name;
        EXPECT_EQ(tree.CheckStructure(), 0) << c.name;
    }
    FloatTree tree;
    // The same leaf with honest numbers is accepted, even though its one entry is below the
    // minimum of 4, since it is the root.
    spatial_test::StoredBytesReader reader(forgedLeaf(0, 1, 3));
    EXPECT_TRUE(tree.ReadTree(reader.In(), 100));
}

}  // namespace
