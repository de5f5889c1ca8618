/*
 * Exercises how the engine manager makes, lists, updates, picks and deletes virtual objects, and
 * how it hands out its tracker. The tests reach the manager through the fixture's m_mgr, so an
 * object made in one step stays listed until a delete call or a world load removes it. Objects
 * come back as a common base pointer and are cast where a test needs the concrete interface.
 * Frame-dependent checks drive the engine by hand, reading the visualizer queue between update and
 * swap.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/engine/interaction/enginemgr/tests/EngineMgrFixture.h"
#include "core/engine/interaction/billboard/IZKUNBillboard.h"
#include "core/engine/interaction/tracker/IZKUNTracker.h"
#include "core/engine/interaction/virtual/CZKUNVirVisulizer.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"

using namespace ZKSmartUnigine;
using Position = IZKUNEngineMgr::CZKIMPosition;
using Vector = IZKUNEngineMgr::CZKIMVector;

namespace {

using EngineMgrVirObj = EngineMgrTest;

// Counts only the bounding boxes queued at this moment, so other visualizer items can't disturb
// the result. The answer depends on where in the frame it is called.
int CountBoundBoxes() {
    const auto& queue = Unigine::Visualizer::get()->getQueue();
    return int(std::count_if(queue.begin(), queue.end(), [](const Unigine::Visualizer::Item& item) {
        return item.kind == Unigine::Visualizer::Item::BOUND_BOX;
    }));
}

}  // namespace

TEST_F(EngineMgrVirObj, EachKindIsMadeListedByTypeAndDeleted) {
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        IZKUNVirObj* object = m_mgr->CreateVirObj(kind);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetVirObjType(), kind);
        // Comparing with a one-element list proves two things at once: the new object is listed,
        // and none of the kinds made in earlier rounds shows up under this type.
        EXPECT_EQ(m_mgr->GetVirObjsOfType(kind), std::vector<IZKUNVirObj*>{object});
    }
    // Valid kinds run from 0 to 7, so 8 and -1 are the nearest values outside at either end.
    EXPECT_EQ(m_mgr->CreateVirObj(8), nullptr);
    EXPECT_EQ(m_mgr->CreateVirObj(-1), nullptr);
    EXPECT_TRUE(m_mgr->GetVirObjsOfType(8).empty());

    // The loop left one object of each kind alive, so this one is the second visualizer and the
    // list grows to 2.
    IZKUNVirObj* second = m_mgr->CreateVirObj(IZKUNVirObj::Visualizer);
    EXPECT_EQ(m_mgr->GetVirObjsOfType(IZKUNVirObj::Visualizer).size(), 2u);
    m_mgr->DeleteVirObj(second);
    EXPECT_EQ(m_mgr->GetVirObjsOfType(IZKUNVirObj::Visualizer).size(), 1u);
    m_mgr->DeleteVirObjsOfType(IZKUNVirObj::Visualizer);
    EXPECT_TRUE(m_mgr->GetVirObjsOfType(IZKUNVirObj::Visualizer).empty());
    // Deleting by type must leave other types alone; the particle tail from the loop is the
    // witness.
    EXPECT_EQ(m_mgr->GetVirObjsOfType(IZKUNVirObj::ParticleTail).size(), 1u);
    m_mgr->DeleteAllVirObjs();
    for (int kind = 0; kind <= 7; ++kind) EXPECT_TRUE(m_mgr->GetVirObjsOfType(kind).empty());
}

TEST_F(EngineMgrVirObj, BillboardsHangUnderTheVirtualObjectRoot) {
    auto* billboard = dynamic_cast<IZKUNBillboard*>(m_mgr->CreateVirObj(IZKUNVirObj::Billboard));
    ASSERT_NE(billboard, nullptr);
    const Unigine::Ptr<Unigine::Node> parent = billboard->GetGraph().GetNode()->getParent();
    ASSERT_TRUE(parent);
    EXPECT_STREQ(parent->getName(), "zk_un_virobj_root");
    EXPECT_EQ(parent->getParent(), GetObjMgrNode());
}

TEST_F(EngineMgrVirObj, ObjectsAreUpdatedEveryFrame) {
    auto* visualizer = dynamic_cast<IZKUNVirVisulizer*>(m_mgr->CreateVirObj(IZKUNVirObj::Visualizer));
    ASSERT_NE(visualizer, nullptr);
    visualizer->AddBox(IZKUNEngineMgr::CZKIMBoundingBox(Position(0, 0, 0), Position(1, 1, 1)),
                       IZKUNEngineMgr::CZKIMTransf(), ZKSmartZkg::SZKLGZkgClr(255, 0, 0, 255));
    // Three frames with a count of 1 each, not 1, 2, 3, show that the box is queued anew every
    // frame and that old items do not pile up.
    for (int frame = 0; frame < 3; ++frame) {
        Unigine::App::get()->update();
        EXPECT_EQ(CountBoundBoxes(), 1);
        Unigine::App::get()->swap();
    }
    m_mgr->DeleteVirObj(visualizer);
    // A further frame is needed here, because the queue shows the deletion only after an update
    // has run without the object.
    Unigine::App::get()->update();
    EXPECT_EQ(CountBoundBoxes(), 0);
    Unigine::App::get()->swap();
}

TEST_F(EngineMgrVirObj, AWorldLoadDeletesThemAndStalePointersAreIgnored) {
    // Kept across the load on purpose: afterwards the pointer is stale and may only be passed on,
    // not dereferenced.
    IZKUNVirObj* tail = m_mgr->CreateVirObj(IZKUNVirObj::ParticleTail);
    ASSERT_NE(m_mgr->CreateVirObj(IZKUNVirObj::Billboard), nullptr);
    Load("next");
    for (int kind = 0; kind <= 7; ++kind) EXPECT_TRUE(m_mgr->GetVirObjsOfType(kind).empty());
    // Neither the deleted object nor one the manager never made is freed.
    m_mgr->DeleteVirObj(tail);
    // Lives on the stack, so a manager that freed whatever it is given would corrupt memory here.
    CZKUNVirVisulizer foreign;
    m_mgr->DeleteVirObj(&foreign);
    m_mgr->DeleteVirObj(nullptr);
    // A billboard of the new world finds a new root.
    auto* billboard = dynamic_cast<IZKUNBillboard*>(m_mgr->CreateVirObj(IZKUNVirObj::Billboard));
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(billboard->GetGraph().GetNode()->getParent()->getParent(), GetObjMgrNode());
}

TEST_F(EngineMgrVirObj, TheControllerHasOneTrackerAtATime) {
    IZKUNTracker* tracker = m_mgr->CreateTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(m_mgr->CreateTracker(), tracker);
    // The loop flag marks this tracker. A new tracker may get the same address as the deleted one,
    // so the test tells them apart by state and not by pointer.
    tracker->SetLoop(true);
    // A null argument still ends the current tracker, as the cleared loop flag of the next one
    // shows.
    m_mgr->DeleteTracker(nullptr);
    IZKUNTracker* fresh = m_mgr->CreateTracker();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsLoop());
}

TEST_F(EngineMgrVirObj, PickFindsTheBillboardUnderThePointer) {
    // The camera stands 400 units back on the y axis and looks along +y with z up, so the
    // billboard at the origin lies in the centre of its view.
    m_mgr->SetCameraPosition(Position(0, -400, 0));
    m_mgr->SetCameraDirection(Vector(0, 1, 0), Vector(0, 0, 1));
    auto* billboard = dynamic_cast<IZKUNBillboard*>(m_mgr->CreateVirObj(IZKUNVirObj::Billboard));
    ASSERT_NE(billboard, nullptr);
    billboard->SetPosition(Position(0, 0, 0));
    billboard->AddImageQuad(100, 140, 140, 100);
    // A second object of another kind makes the pick work on a mixed set.
    ASSERT_NE(m_mgr->CreateVirObj(IZKUNVirObj::Visualizer), nullptr);
    Frame();
    int x = 0, y = 0;
    ASSERT_TRUE(GetCurrentPlayer()->getScreenPosition(x, y, Unigine::Math::dvec3(0, 0, 0)));
    EXPECT_EQ(m_mgr->PickVirObj(x, y), billboard);
    // On the panel but off its image quad, and beside the panel.
    ASSERT_TRUE(GetCurrentPlayer()->getScreenPosition(x, y, Unigine::Math::dvec3(-100, 0, 100)));
    EXPECT_EQ(m_mgr->PickVirObj(x, y), nullptr);
    ASSERT_TRUE(GetCurrentPlayer()->getScreenPosition(x, y, Unigine::Math::dvec3(300, 0, 0)));
    EXPECT_EQ(m_mgr->PickVirObj(x, y), nullptr);
}
