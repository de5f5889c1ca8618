#include <gtest/gtest.h>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::vec3;
using Math::vec4;

namespace {

Ptr<Material> withMask(const Ptr<Material>& material, const char* mask, const vec4& color) {
    material->setParameter(material->findParameter("material_mask"), mask);
    material->setParameterFloat4(material->findParameter("albedo_color"), color);
    return material;
}

}  // namespace

using EngineDecals = RenderTest;

TEST_F(EngineDecals, DrawOnlyOverSurfacesSharingAMaterialMaskBit) {
    struct Case {
        const char* surface;
        const char* decal;
        bool draws;
    };
    // Bits above 7 decide as the low ones do.
    const Case cases[] = {{"0x00010000", "0x00010000", true},
                          {"0x00010000", "0x00020000", false},
                          {"0x000000ff", "0x0000ff00", false},
                          {"0x80000000", "0xffffffff", true},
                          {"0x00000001", "0x00000101", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.surface) + " under " + c.decal);
        quad(withMask(child("mesh_base"), c.surface, vec4(1, 0, 0, 1)), 0);
        // A larger decal in the surface's plane, over the background too.
        const Ptr<ObjectMeshStatic> decal = quad(withMask(child("decal_base"), c.decal, vec4(0, 1, 0, 1)), 0);
        decal->setWorldTransform(Math::dmat4(Math::scale(vec3(3, 3, 1))));
        const Ptr<Image> image = Image::create();
        ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE));
        EXPECT_EQ(rgba(pixel(image, SIZE / 2, SIZE / 2)), c.draws ? "0,255,0,255" : "255,0,0,255");
        EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 16, SIZE / 2)), "0,0,0,0") << "no surface, no decal";
        detail::WorldLoader::unload();
    }
}
