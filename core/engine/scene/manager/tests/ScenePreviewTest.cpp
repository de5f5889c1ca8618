/*
 * Checks that rendering a preview image leaves the scene as it was. A text dump of the scene is
 * taken once the nodes are in place and compared with a second one after the call, while the size
 * and format of the image are checked separately.
 */
#include <string>
#include <vector>

#include "core/engine/scene/manager/tests/SceneFixture.h"
#include "platform/engine/Objects.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

using namespace ZKSmartUnigine;
using Unigine::Node;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

using ScenePreview = SceneFixture;

namespace {

// The shape is a short eight-sided cylinder, as the tests need just some mesh. A null parent
// leaves the node at the top of the world.
Ptr<Node> Cube(const char* name, const Ptr<Node>& parent) {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    mesh->addCylinderSurface("box", 0.5f, 1.0f, 2, 8);
    Ptr<Node> cube = Unigine::ObjectMeshStatic::create(mesh);
    cube->setName(name);
    cube->release();
    if (parent) parent->addChild(cube);
    return cube;
}

}  // namespace

TEST_F(ScenePreview, PutsTheNodesBackUnderTheirParents) {
    const Ptr<Node> parent = WorldDummy("parent");
    parent->setWorldTransform(Unigine::Math::translate(Unigine::Math::dvec3(10, 0, 0)));
    Cube("first", parent);
    const Ptr<Node> middle = Cube("middle", parent);
    // The middle node has a sibling on either side and a child that is in the preview list too, so
    // both the order and the nesting are at stake.
    const Ptr<Node> child = Cube("child", middle);
    Cube("last", parent);
    const Ptr<Node> loose = Cube("loose", Ptr<Node>());
    const std::string before = Unigine::detail::dumpScene();

    const CZKIMBoundingBox box(CZKIMPosition(-5, -5, -5), CZKIMPosition(15, 5, 5));
    CZKUNImage image;
    // The empty graph at the end of the list must not make the call fail. The box spans x from -5
    // to 15, taking in the loose node at 0 and the children shifted to 10.
    EXPECT_TRUE(scene.RenderPreview({CZKUNGraph(middle), CZKUNGraph(loose), CZKUNGraph(child), CZKUNGraph()}, box,
                                    48, 32, image, true));
    EXPECT_EQ(Unigine::detail::dumpScene(), before);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 48);
    EXPECT_EQ(image.GetHeight(), 32);
    EXPECT_EQ(image.GetImagePtr()->getFormat(), Unigine::Image::FORMAT_RGBA8);
}

TEST_F(ScenePreview, AnEmptyListGivesAnImageOfTheSize) {
    const std::string before = Unigine::detail::dumpScene();
    CZKUNImage image;
    EXPECT_TRUE(scene.RenderPreview({}, CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1)), 16, 8,
                                    image, false));
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetHeight(), 8);
    EXPECT_EQ(Unigine::detail::dumpScene(), before);
}
