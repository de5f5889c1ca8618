/*
 * Tests four IZKUNVirObj implementations through the engine objects they drive: a particle system,
 * a skinned mesh and the queue of the engine's Visualizer. A followed node and the visualizer's
 * stored shapes take effect in Update, so those tests change the object, call Update and then look
 * at the engine side.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/engine/interaction/virtual/CZKUNVirAniamtion.h"
#include "core/engine/interaction/virtual/CZKUNVirPrimitive.h"
#include "core/engine/interaction/virtual/CZKUNVirTail.h"
#include "core/engine/interaction/virtual/CZKUNVirVisulizer.h"
#include "platform/engine/Render.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using Unigine::Visualizer;
using Unigine::Math::dvec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

// Visualizer::get() is one instance shared by the whole process. It is cleared before a test too,
// so that items left by others can't shift the queue positions that are checked.
class VirtualObjects : public ::testing::Test {
protected:
    void SetUp() override { Visualizer::get()->clear(); }
    void TearDown() override {
        Visualizer::get()->clear();
        Unigine::detail::WorldLoader::unload();
    }
};

std::vector<Visualizer::Item::Kind> queuedKinds() {
    std::vector<Visualizer::Item::Kind> kinds;
    for (const auto& item : Visualizer::get()->getQueue()) kinds.push_back(item.kind);
    return kinds;
}

}  // namespace

TEST_F(VirtualObjects, KindsAndHitTests) {
    struct Case {
        std::unique_ptr<IZKUNVirObj> object;
        IZKUNVirObj::EZKUNVirObjType kind;
    };
    Case cases[] = {
        {std::make_unique<CZKUNVirPrimitive>(), IZKUNVirObj::DynamicPrimitive},
        {std::make_unique<CZKUNVirTail>(), IZKUNVirObj::ParticleTail},
        {std::make_unique<CZKUNVirVisulizer>(), IZKUNVirObj::Visualizer},
        {std::make_unique<CZKUNVirAniamtion>(), IZKUNVirObj::Animation},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.object->GetVirObjType(), c.kind);
        // Nothing has been attached or added yet, so this also shows that Update copes with an
        // empty object.
        c.object->Update();
        EXPECT_FALSE(c.object->HitTest(0, 0));
        EXPECT_EQ(c.object->ownerGuid, ZKSmartFormat::SZKFTGuid());
    }
}

TEST_F(VirtualObjects, AnimationSpeedReachesEveryAttachedObject) {
    CZKUNVirAniamtion animation;
    EXPECT_TRUE(animation.IsLoop());
    const auto skinned = Unigine::ObjectMeshSkinned::create(Unigine::Mesh::create());
    animation.AddSkinnedObject(skinned);
    // The empty pointer is deliberate: SetSpeed runs next and must get past it.
    animation.AddSkinnedObject({});
    animation.SetSpeed(2.0f);
    // A speed of 2 arrives at the mesh as 50, a factor of 25.
    EXPECT_FLOAT_EQ(skinned->getSpeed(), 50.0f);

    // An unknown name skips the object: neither speed nor loop are touched.
    skinned->setSpeed(1.0f);
    animation.SetLoop(false);
    animation.Play("missing");
    EXPECT_FLOAT_EQ(skinned->getSpeed(), 1.0f);
    // The loop is still on although SetLoop(false) was called, so the flag had not reached the
    // mesh by itself and the skipped Play did not pass it on.
    EXPECT_EQ(skinned->getLoop(), 1);
}

TEST_F(VirtualObjects, TailFollowsTheNodeItIsGiven) {
    CZKUNVirTail tail;
    const auto particles = tail.GetParticles();
    EXPECT_EQ(particles->isEmitterContinuous(), 1);
    EXPECT_FLOAT_EQ(particles->getLifeMean(), 0.5f);
    EXPECT_FLOAT_EQ(particles->getRadiusMean(), 0.2f);

    tail.SetPosition(CZKIMPosition(1, 2, 3));
    EXPECT_EQ(particles->getWorldPosition(), dvec3(1, 2, 3));
    const auto target = Unigine::NodeDummy::create();
    target->setWorldPosition(dvec3(7, 8, 9));
    tail.SetFollowNode(CZKUNGraph(target));
    // Switched off by hand, so that the check after Update proves that Update switches it on.
    particles->setEmitterEnabled(0);
    tail.Update();
    EXPECT_EQ(particles->getWorldPosition(), dvec3(7, 8, 9));
    EXPECT_EQ(particles->isEmitterEnabled(), 1);

    // An empty graph ends the following. The tail then stays at the last place it was given, (7,
    // 8, 9), while the target moves away.
    tail.SetFollowNode(CZKUNGraph());
    target->setWorldPosition(dvec3(0, 0, 0));
    tail.Update();
    EXPECT_EQ(particles->getWorldPosition(), dvec3(7, 8, 9));
}

TEST_F(VirtualObjects, VisualizerDrawsEveryListEachFrame) {
    CZKUNVirVisulizer visualizer;
    const SZKLGZkgClr red(255, 0, 0, 255);
    // Each kind of shape has its own list and numbering, which is why the first sphere and the
    // first box get 0 as well.
    EXPECT_EQ(visualizer.AddScreenRect(0.1f, 0.1f, 0.5f, 0.5f, red), 0);
    EXPECT_EQ(visualizer.AddSphere(CZKIMPosition(1, 2, 3), 4.0f, red), 0);
    EXPECT_EQ(visualizer.AddSphere(CZKIMPosition(5, 6, 7), 1.0f, red), 1);
    // The values run row by row, so the 10 at index 3 is the x translation that queue[9] shows as
    // (10, 0, 0).
    const double shiftValues[16] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CZKIMTransf shift;
    shift.SetCADMatrixData(shiftValues);
    EXPECT_EQ(visualizer.AddBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 2, 3)), shift, red), 0);
    CZKIMPolyline triangle;
    for (const CZKIMPosition& p : {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0)})
        triangle.AddPoint(p);
    // Closing adds the edge back to the start: three points give 3 lines instead of 2.
    triangle.SetClosedFlag(true);
    visualizer.AddPolyline(triangle, red);
    EXPECT_EQ(visualizer.AddText(L"a", CZKIMPosition(0, 0, 0), red), 0);
    visualizer.SetText(5, L"ignored");
    visualizer.SetText(-1, L"ignored");

    visualizer.Update();
    using Kind = Visualizer::Item::Kind;
    // The order goes by kind and not by call: the polyline was added after the spheres and the box
    // but is drawn before them. With 4 lines for the rectangle and 3 for the triangle, the spheres
    // sit at 7 and 8, the box at 9 and the text at 10.
    const std::vector<Kind> expected = {Kind::LINE_2D,   Kind::LINE_2D,  Kind::LINE_2D, Kind::LINE_2D,
                                        Kind::LINE_3D,   Kind::LINE_3D,  Kind::LINE_3D, Kind::SPHERE,
                                        Kind::SPHERE,    Kind::BOUND_BOX, Kind::MESSAGE_3D};
    EXPECT_EQ(queuedKinds(), expected);
    const auto& queue = Visualizer::get()->getQueue();
    EXPECT_EQ(queue[7].transform.getTranslate(), dvec3(1, 2, 3));
    EXPECT_EQ(queue[7].color, Unigine::Math::vec4(1, 0, 0, 1));
    EXPECT_EQ(queue[9].transform.getTranslate(), dvec3(10, 0, 0));
    EXPECT_EQ(queue[10].text, "a");

    // The engine's queue is emptied separately, so anything found in it after the next Update
    // would have to come from the visualizer's own lists.
    Visualizer::get()->clear();
    visualizer.Clear();
    visualizer.Update();
    EXPECT_TRUE(Visualizer::get()->getQueue().empty());
    EXPECT_EQ(visualizer.AddText(L"b", CZKIMPosition(0, 0, 0), red), 0);
}
