#include <gtest/gtest.h>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;

namespace {

// The textured square drawn with material, kept by the world.
Ptr<ObjectMeshStatic> texturedSquare(const Ptr<Material>& material) {
    const auto object = ObjectMeshStatic::create(texturedSquareMesh());
    object->setMaterial(material, "*");
    object->release();
    return object;
}

// The view's colours at the middles of the square's four quadrants.
std::vector<std::string> quadrantColours(const Ptr<Camera>& camera) {
    const Ptr<Image> image = Image::create();
    EXPECT_TRUE(Render::get()->renderImage2D(camera, image, SIZE, SIZE, 0, 0));
    std::vector<std::string> colours;
    for (const int y : {SIZE / 2 - 8, SIZE / 2 + 8})
        for (const int x : {SIZE / 2 - 8, SIZE / 2 + 8}) colours.push_back(rgba(image->get2D(x, y)));
    return colours;
}

}  // namespace

using PretransImagePixels = RenderTest;

// A tile's imagery comes as the pre-transferred image of a terrain material;
// with "pretrans" on it is drawn as an albedo image of the same content would be.
TEST_F(PretransImagePixels, ThePretransImageIsTheColourWhereTheStateIsOn) {
    const Ptr<Material> albedo = child("terrain_mesh_base");
    albedo->setTextureImage(albedo->findTexture("albedo"), quadrants());
    texturedSquare(albedo);
    const std::vector<std::string> expected = quadrantColours(cameraFromZ());
    detail::WorldLoader::unload();
    ASSERT_EQ(expected.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) ASSERT_NE(expected[i], expected[j]) << "quadrants told apart";

    const struct {
        const char* base;
        bool state;
        bool image;
        bool imagery;
    } cases[] = {{"terrain_mesh_base", true, true, true},
                 {"mesh_base", true, true, true},
                 {"terrain_mesh_base", false, true, false},
                 {"terrain_mesh_base", true, false, false}};
    const std::vector<std::string> white(4, "255,255,255,255");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + (c.state ? " pretrans on" : " pretrans off") +
                     (c.image ? ", image" : ", no image"));
        const Ptr<Material> material = child(c.base);
        material->setState("pretrans", c.state ? 1 : 0);
        if (c.image) material->setTextureImage(material->findTexture("pretrans_image"), quadrants());
        texturedSquare(material);
        EXPECT_EQ(quadrantColours(cameraFromZ()), c.imagery ? expected : white);
        detail::WorldLoader::unload();
    }
}
