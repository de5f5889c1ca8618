#pragma once

#include <string>

#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Image.h"

// A started engine with the current player placed by hand and terrains
// written into the data folder.
class IntersectTest : public NavigationTest {
protected:
    // The current player at the point, looking along the direction.
    static void Look(const Unigine::Math::dvec3& position, const Unigine::Math::vec3& direction) {
        const auto player = ZKSmartUnigine::GetCurrentPlayer();
        player->setWorldPosition(position);
        player->setViewDirection(direction);
    }
    // Where the point appears on the screen.
    static Unigine::Math::ivec2 ScreenOf(const Unigine::Math::dvec3& point) {
        int x = 0, y = 0;
        ZKSmartUnigine::GetCurrentPlayer()->getScreenPosition(x, y, point);
        return Unigine::Math::ivec2(x, y);
    }
    // A flat terrain at height 0 over (0, 0)-(size, size), samples one step apart.
    Unigine::Ptr<Unigine::ObjectTerrain> FlatTerrain(const std::string& name, int samples, float step) {
        WriteData(name + ".ter", "<terrain><size>" + std::to_string(samples) + " " + std::to_string(samples) +
                                     "</size><step>" + std::to_string(step) +
                                     "</step><height_scale>10</height_scale></terrain>");
        const auto heights = Unigine::Image::create();
        heights->create2D(samples, samples, Unigine::Image::FORMAT_R8);
        EXPECT_EQ(heights->save((DataFolder() + name + ".ter.height.png").c_str()), 1);
        const auto terrain = Unigine::ObjectTerrain::create((name + ".ter").c_str());
        EXPECT_GT(terrain->getNumSurfaces(), 0);
        m_terrains.push_back(terrain);
        return terrain;
    }
    void TearDown() override {
        m_terrains.clear();
        NavigationTest::TearDown();
    }

    std::vector<Unigine::Ptr<Unigine::ObjectTerrain>> m_terrains;
};
