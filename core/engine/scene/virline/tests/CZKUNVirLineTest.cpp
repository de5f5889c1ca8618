#include <gtest/gtest.h>

#include <string>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/virline/CZKUNVirLine.h"
#include "platform/engine/Materials.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;

namespace {

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(CZKUNVirLine, ShownTenTimesLeavesOneQuadUnderOneMaterial) {
    CZKUNSceneManager scene{nullptr};
    {
        CZKUNVirLine line(&scene, nullptr);
        line.Hide();
        EXPECT_EQ(Count(Unigine::detail::dumpScene(), "ObjectDynamic"), 0);
        const int materials = Unigine::Materials::get()->getNumMaterials();
        for (int i = 0; i < 10; ++i) line.Show();
        const std::string dump = Unigine::detail::dumpScene();
        EXPECT_EQ(Count(dump, "ObjectDynamic"), 1) << dump;
        EXPECT_EQ(Unigine::Materials::get()->getNumMaterials(), materials + 1);
    }
    scene.ResetScene();
    Unigine::detail::WorldLoader::unload();
}

}  // namespace
