/*
 * Checks the scene text against the engine objects it creates: the defaults of a new text, values
 * set and read back, and picking by a ray through the world. Each text is a local of its test, so
 * it is destroyed before TearDown unloads the world.
 */
#include <gtest/gtest.h>

#include "core/engine/interaction/text/CZKUNText.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/WorldLoader.h"

using Unigine::Math::dvec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

class SceneText : public ::testing::Test {
protected:
    void TearDown() override { Unigine::detail::WorldLoader::unload(); }
};

}  // namespace

TEST_F(SceneText, DefaultsFaceTheCameraAtFiveUnits) {
    CZKUNText text;
    EXPECT_EQ(text.GetText(), L"");
    EXPECT_EQ(text.GetFontName(), L"msyh.ttf");
    EXPECT_EQ(text.GetFontSize(), 32);
    EXPECT_FLOAT_EQ(text.GetPhysicalWidth(), 5.0f);
    EXPECT_FLOAT_EQ(text.GetPhysicalHeight(), 5.0f);
    EXPECT_EQ(text.GetScreenWidth(), 96);
    EXPECT_EQ(text.GetScreenHeight(), 96);
    EXPECT_TRUE(text.GetBillBoardEnable());
    EXPECT_EQ(text.GetGui()->getBackground(), 0);
    EXPECT_EQ(std::string(text.GetGui()->getMaterialName(0)), "gui_billboard_base");
    EXPECT_EQ(text.GetGui()->getIntersectionMask(0), 8);
}

TEST_F(SceneText, SettersRoundTrip) {
    // Two characters outside ASCII, which come back intact only if the conversions to and from
    // UTF-8 agree.
    CZKUNText text(L"\u6807\u7b7e", L"");
    EXPECT_EQ(text.GetText(), L"\u6807\u7b7e");
    EXPECT_EQ(text.GetFontName(), L"");
    text.SetFontName(L"wqy-microhei.ttc");
    EXPECT_EQ(text.GetFontName(), L"wqy-microhei.ttc");

    text.SetTextColor(SZKLGZkgClr(255, 0, 0, 255));
    EXPECT_EQ(text.GetTextColor(), SZKLGZkgClr(255, 0, 0, 255));
    // The second read shows that reading does not change the stored colour.
    EXPECT_EQ(text.GetTextColor(), SZKLGZkgClr(255, 0, 0, 255));

    text.SetVisible(false);
    text.SetBillBoardEnable(false);
    EXPECT_FALSE(text.GetVisible());
    EXPECT_FALSE(text.GetBillBoardEnable());
    // The coordinates are exact in binary, so they compare without a tolerance.
    text.SetWorldPos(CZKIMPosition(1e6 + 0.125, -2.5, 3.0));
    EXPECT_EQ(text.GetWorldPos(), CZKIMPosition(1e6 + 0.125, -2.5, 3.0));
}

TEST_F(SceneText, PickedWithMaskEightOnly) {
    CZKUNText text(L"label", L"");
    // With the billboard off the node's own transform sets the orientation, so the vertical ray
    // meets the face wherever a camera is.
    text.SetBillBoardEnable(false);
    text.SetWorldPos(CZKIMPosition(0, 0, 0));
    const auto hit = Unigine::WorldIntersection::create();
    const dvec3 above(0, 0, 10), below(0, 0, -10);
    EXPECT_TRUE(Unigine::World::get()->getIntersection(above, below, 8, hit));
    EXPECT_FALSE(Unigine::World::get()->getIntersection(above, below, 1, hit));
}
