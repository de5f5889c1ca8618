#pragma once

#include <string>
#include <utility>

#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Mesh.h"

// A started engine with a small window (the id and board renders draw at its
// size) and the current player at (0, -5, 0) looking along +y at the origin.
class PickTest : public NavigationTest {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override {
        NavigationTest::SetUp();
        Unigine::App* app = Unigine::App::get();
        m_videoSize = {app->getWidth(), app->getHeight()};
        ASSERT_TRUE(app->setVideoMode(kWidth, kHeight, 0, 0));
        Frame();
        ASSERT_EQ(Unigine::Gui::get()->getWidth(), kWidth);
        ASSERT_EQ(Unigine::Gui::get()->getHeight(), kHeight);
        const auto player = ZKSmartUnigine::GetCurrentPlayer();
        ASSERT_TRUE(player);
        player->setWorldPosition(Unigine::Math::dvec3(0, -5, 0));
        player->setViewDirection(Unigine::Math::vec3(0, 1, 0));
    }

    void TearDown() override {
        if (m_videoSize.first > 0) Unigine::App::get()->setVideoMode(m_videoSize.first, m_videoSize.second, 0, 0);
        NavigationTest::TearDown();
    }

    // A square of side 2 in the plane y = depth, centred on x, facing the
    // player; every vertex carries the patch id in its second coordinate set.
    static Unigine::Ptr<Unigine::Mesh> PatchSquare(int patch, double x = 0.0, double depth = 0.0) {
        using Unigine::Math::vec3;
        const auto mesh = Unigine::Mesh::create();
        const int s = mesh->addSurface("patch");
        const float cx = float(x), cy = float(depth);
        for (const vec3& v : {vec3(cx - 1, cy, -1), vec3(cx + 1, cy, -1), vec3(cx + 1, cy, 1), vec3(cx - 1, cy, 1)}) {
            mesh->addVertex(v, s);
            mesh->addTexCoord0(Unigine::Math::vec2(0, 0), s);
            mesh->addTexCoord1(Unigine::Math::vec2(0, float(patch)), s);
        }
        for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
        mesh->createBounds();
        return mesh;
    }
    // The mesh drawn with the material, kept by the world.
    static Unigine::Ptr<Unigine::ObjectMeshStatic> Place(const Unigine::Ptr<Unigine::Mesh>& mesh,
                                                         const char* material) {
        const auto object = Unigine::ObjectMeshStatic::create(mesh);
        object->setMaterial(material, "*");
        object->release();
        return object;
    }

private:
    std::pair<int, int> m_videoSize{0, 0};
};
