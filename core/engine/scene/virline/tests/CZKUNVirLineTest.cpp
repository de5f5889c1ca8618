/*
 * Shows one quad ten times and checks through the engine's own registries that a single object and
 * a single material result. The scene dump gives the object count and the material registry the
 * material count, while the vertices, indices and colour are read back from the object itself. The
 * scene is reset and the world unloaded only after the quad's owner is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/virline/CZKUNVirLine.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;

namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The one dynamic object of the scene.
Unigine::Ptr<Unigine::ObjectDynamic> FindQuad() {
    for (const auto& [id, node] : Unigine::detail::NodeRegistry::get().nodes())
        if (node->getType() == Unigine::Node::OBJECT_DYNAMIC)
            return Unigine::ObjectDynamic::cast(Unigine::Ptr<Unigine::Node>::of(node));
    // An empty pointer when no dynamic object exists, which the caller asserts against.
    return {};
}

TEST(CZKUNVirLine, ShownTenTimesLeavesOneQuadUnderOneMaterial) {
    CZKUNSceneManager scene{nullptr};
    {
        CZKUNVirLine line(&scene, nullptr);
        // Hide before any Show, and with no earth, must neither crash nor create the quad.
        line.Hide();
        EXPECT_EQ(Count(Unigine::detail::dumpScene(), "ObjectDynamic"), 0);
        // Taken before the first Show, so the difference later is what ten calls added.
        const int materials = Unigine::Materials::get()->getNumMaterials();
        for (int i = 0; i < 10; ++i) line.Show();
        const std::string dump = Unigine::detail::dumpScene();
        EXPECT_EQ(Count(dump, "ObjectDynamic"), 1) << dump;
        EXPECT_EQ(Unigine::Materials::get()->getNumMaterials(), materials + 1);

        // A 10 x 10 quad at the origin in the z = 0 plane, two triangles, in
        // white under a child of "vir_line".
        const Unigine::Ptr<Unigine::ObjectDynamic> quad = FindQuad();
        ASSERT_TRUE(quad);
        ASSERT_EQ(quad->getNumVertex(), 4);
        const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        for (int v = 0; v < 4; ++v) {
            // No corner has a coordinate of -1, so a component the read leaves unwritten fails the
            // comparison.
            float position[3] = {-1, -1, -1};
            ASSERT_EQ(quad->getVertexFloat(v, 0, position, 3), 1);
            EXPECT_EQ(std::vector<float>(position, position + 3), std::vector<float>(corners[v], corners[v] + 3))
                << "corner " << v;
        }
        std::vector<int> indices;
        for (int i = 0; i < quad->getNumIndices(); ++i) indices.push_back(quad->getIndex(i));
        EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
        const Unigine::Ptr<Unigine::Material> material = quad->getMaterial(0);
        ASSERT_TRUE(material);
        EXPECT_STREQ(material->getParent()->getName(), "vir_line");
        const Unigine::Math::vec4 colour = material->getParameterFloat4(material->findParameter("albedo_color"));
        // The 255 of each colour channel arrives as 1.0 in the material parameter.
        EXPECT_EQ(colour, Unigine::Math::vec4(1, 1, 1, 1));
    }
    // The inner block has ended, so the builder and the local quad and material pointers are
    // released before the scene goes.
    scene.ResetScene();
    Unigine::detail::WorldLoader::unload();
}

}  // namespace
