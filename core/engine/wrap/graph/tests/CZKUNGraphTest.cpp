/*
 * Runs graph handles over a small real node tree and compares each answer with the engine nodes
 * themselves. The fixture builds the tree anew for each test, so edits to parents, visibility and
 * transforms do not carry over. The root's offset of 100 keeps local and world coordinates apart,
 * so a mix-up of the two shows in the numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Render.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;
using namespace Unigine::Math;
using Unigine::Node;
using Unigine::NodeDummy;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;

namespace {

// A dummy "root" at x = 100 holding two unit squares, at (0, 0, 0) and (10, 0, 0).
class GraphScene : public ::testing::Test {
protected:
    void SetUp() override {
        root = NodeDummy::create();
        // UTF-8 for the name checked in TreeWalkAndEdits. The "c" is written as \x63 because a
        // plain one would be read as a further hex digit of \xBC.
        root->setName("r\xC3\xBC\x63k");
        root->setPosition(dvec3(100, 0, 0));
        for (double x : {0.0, 10.0}) {
            const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
            const int s = mesh->addSurface("square");
            for (const vec3& v : {vec3(0, 0, 0), vec3(1, 0, 0), vec3(1, 1, 0), vec3(0, 1, 0)}) mesh->addVertex(v, s);
            for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
            mesh->createBounds();
            Ptr<Node> square = Unigine::ObjectMeshStatic::create(mesh);
            square->setPosition(dvec3(x, 0, 0));
            root->addChild(square);
            squares.push_back(square);
        }
    }
    // The visualizer is shared by the whole process, so its queue and enabled state would
    // otherwise reach later tests.
    void TearDown() override {
        Unigine::Visualizer::get()->setEnabled(0);
        Unigine::Visualizer::get()->clear();
    }

    Ptr<Node> root;
    std::vector<Ptr<Node>> squares;
};

}  // namespace

TEST_F(GraphScene, EmptyGraphsAndCopies) {
    const CZKUNGraph empty{Ptr<Node>()};
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(CZKUNGraph().IsValid());

    CZKUNGraph graph(root);
    CZKUNGraph copy(graph);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy, graph);
    // Assigning through a reference tests self-assignment, which must leave the node held.
    const CZKUNGraph& itself = graph;
    graph = itself;
    EXPECT_TRUE(graph.IsValid());
    graph = empty;
    EXPECT_FALSE(graph.IsValid());
    // The copy keeps its own reference.
    EXPECT_EQ(copy.GetNode(), root);
}

TEST_F(GraphScene, TreeWalkAndEdits) {
    const CZKUNGraph graph(root);
    EXPECT_EQ(CZKUNGraph(root), graph);
    EXPECT_FALSE(graph.GetParentGraph().IsValid());
    EXPECT_EQ(CZKUNGraph(squares[0]).GetParentGraph(), graph);
    // Holds because the root is created before the squares and has the lower id.
    EXPECT_TRUE(graph < CZKUNGraph(squares[0]));
    EXPECT_EQ(graph.GetName(), L"r\u00FCck");

    // Two empty graphs stand in the vector beforehand to show that the call appends: 2 + 2
    // children = 4, with the new ones at 2 and 3.
    std::vector<CZKUNGraph> children(2);
    graph.GetSubGraphAry(children);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[2].GetNode(), squares[0]);
    EXPECT_EQ(children[3].GetNode(), squares[1]);

    CZKUNGraph square(squares[1]);
    // Moves the second square under the first, then back by the opposite route, so both ways of
    // setting a parent are covered.
    CZKUNGraph(squares[0]).AddSubGraph(square);
    EXPECT_EQ(squares[1]->getParent(), squares[0]);
    square.MoverToOwner(graph);
    EXPECT_EQ(squares[1]->getParent(), root);
    CZKUNGraph(root).RemoveSubGraph(square);
    EXPECT_FALSE(squares[1]->getParent());

    square.SetVisibile(false);
    EXPECT_FALSE(square.IsVisibile());
    EXPECT_EQ(squares[1]->isEnabled(), 0);
}

TEST_F(GraphScene, TransformsAndBoxes) {
    TSMatrixData data;
    // The entries are small whole numbers that floating point holds exactly, so the round trip can
    // be compared without a tolerance.
    data[0][0] = 0, data[0][1] = -2, data[1][0] = 2, data[1][1] = 0;  // a quarter turn, scaled by 2
    data[0][3] = 1, data[1][3] = 2, data[2][3] = 3;
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);

    CZKUNGraph square(squares[0]);
    square.SetModMatrix(transf);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(square.GetModMatrix().GetCADMatrixData()[r][c], data[r][c]);
    // The root's 100 plus the local x of 1.
    EXPECT_EQ(square.GetWorldModMatrix().GetCADMatrixData()[0][3], 101.0);

    square.SetWorldModMatrix(transf);
    // The world x is now 1, so the position relative to the root is 1 - 100 = -99; y and z are
    // unchanged, as the root has no offset there.
    EXPECT_EQ(squares[0]->getPosition(), dvec3(-99, 2, 3));

    CZKIMBoundingBox box;
    // A point outside the square's box, to show that the box grows and is not replaced.
    box.AddPosition(CZKIMPosition(0, 0, -5));
    EXPECT_TRUE(CZKUNGraph(squares[1]).GetBoundingBox(box));
    EXPECT_EQ(box.LowPt(), CZKIMPosition(0, 0, -5));
    // The second square spans x from 100 + 10 = 110 to 111 and y from 0 to 1; the low corner still
    // comes from the first point.
    EXPECT_EQ(box.HighPt(), CZKIMPosition(111, 1, 0));

    // A dummy without children has no geometry, so the call must fail and leave both corners as
    // they were.
    const Ptr<Node> bare = NodeDummy::create();
    const CZKIMBoundingBox before = box;
    EXPECT_FALSE(CZKUNGraph(bare).GetBoundingBox(box));
    EXPECT_EQ(box.LowPt(), before.LowPt());
    EXPECT_EQ(box.HighPt(), before.HighPt());
}

TEST_F(GraphScene, HighlightDrawsTheObjectsOnly) {
    Unigine::Visualizer::get()->setEnabled(1);
    CZKUNGraph(root).RenderHighlight(0, 1, 0, 1);
    const auto& queue = Unigine::Visualizer::get()->getQueue();
    // The root is a dummy and draws nothing, which leaves the two squares in child order, at x =
    // 100 + 0 and 100 + 10.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].transform.getTranslate(), dvec3(100, 0, 0));
    EXPECT_EQ(queue[1].transform.getTranslate(), dvec3(110, 0, 0));
    EXPECT_EQ(queue[0].color, vec4(0, 1, 0, 1));
}
