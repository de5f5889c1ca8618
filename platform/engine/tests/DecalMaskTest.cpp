/*
 * Renders decals over a red or textured square and checks pixels, both for decals drawn as
 * ordinary meshes and for DecalMesh, which projects its faces onto what lies below. Each case
 * builds its own scene and unloads the world before the next, so that nothing drawn earlier shows
 * through.
 */
#include <gtest/gtest.h>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::vec3;
using Math::vec4;

namespace {

// Changes the given material in place and returns the same handle, so the call can be nested
// inside quad(). The mask is passed as hexadecimal text.
Ptr<Material> withMask(const Ptr<Material>& material, const char* mask, const vec4& color) {
    material->setParameter(material->findParameter("material_mask"), mask);
    material->setParameterFloat4(material->findParameter("albedo_color"), color);
    return material;
}

}  // namespace

using EngineDecals = RenderTest;

TEST_F(EngineDecals, DrawOnlyOverSurfacesSharingAMaterialMaskBit) {
    // A decal draws when the two masks have a bit in common: 0x00000001 and 0x00000101 share bit
    // 0, while 0x000000ff and 0x0000ff00 share none.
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
        // Scales x and y only; z stays 0, so the decal remains in the surface's plane.
        decal->setWorldTransform(Math::dmat4(Math::scale(vec3(3, 3, 1))));
        const Ptr<Image> image = Image::create();
        ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE));
        EXPECT_EQ(rgba(pixel(image, SIZE / 2, SIZE / 2)), c.draws ? "0,255,0,255" : "255,0,0,255");
        // Here the decal covers the pixel but the surface does not, so the clear colour must
        // remain.
        EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 16, SIZE / 2)), "0,0,0,0") << "no surface, no decal";
        detail::WorldLoader::unload();
    }
}

TEST_F(EngineDecals, ADecalMeshPaintsWhatLiesBelowItsFacesWithinItsRadius) {
    // Each case changes one thing against the first, which draws. With the faces 2 above the
    // surface, a radius of 3 reaches it and 1.5 does not; masks 0x00000001 and 0x00000100 share no
    // bit.
    struct Case {
        const char* name;
        float radius;
        const char* mask;
        float alpha;
        bool enabled;
        int red, green;  // at the centre, within 1
    };
    // The red surface lies 2 below the decal's faces.
    const Case cases[] = {{"reaching", 3.0f, "0x00000001", 1.0f, true, 0, 255},
                          {"half transparent", 3.0f, "0x00000001", 0.5f, true, 128, 128},
                          {"too short", 1.5f, "0x00000001", 1.0f, true, 255, 0},
                          {"other mask", 3.0f, "0x00000100", 1.0f, true, 255, 0},
                          {"disabled", 3.0f, "0x00000001", 1.0f, false, 255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quad(withMask(child("mesh_base"), "0x00000001", vec4(1, 0, 0, 1)), 0);
        const Ptr<Material> material = withMask(child("decal_base"), c.mask, vec4(0, 1, 0, c.alpha));
        const Ptr<DecalMesh> decal = DecalMesh::create(squareMesh(), c.radius, material->getName());
        // Half the surface's size, 2 above it.
        decal->setWorldTransform(
            Math::dmat4(Math::translate(vec3(0, 0, 2)) * Math::scale(vec3(0.5f, 0.5f, 1))));
        decal->setEnabled(c.enabled);
        decal->release();
        const Ptr<Image> image = render(cameraFromZ());
        const Image::Pixel centre = pixel(image, SIZE / 2, SIZE / 2);
        // Half transparent green over red gives 0.5 * 255 = 127.5 in both channels, which may
        // round to 127 or 128; hence the tolerance of 1.
        EXPECT_NEAR(centre.i[0], c.red, 1) << rgba(centre);
        EXPECT_NEAR(centre.i[1], c.green, 1) << rgba(centre);
        EXPECT_EQ(centre.i[2], 0);
        EXPECT_EQ(centre.i[3], 255);
        // One colour over the faces, the diagonal their two triangles share too (no gap, no second coat).
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                ASSERT_EQ(rgba(pixel(image, SIZE / 2 + dx, SIZE / 2 + dy)), rgba(centre)) << dx << "," << dy;
        // Still on the surface, but outside the half-sized decal, so the red must be untouched.
        EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 8, SIZE / 2)), "255,0,0,255") << "beside the decal's faces";
        EXPECT_EQ(rgba(pixel(image, SIZE / 2 + 16, SIZE / 2)), "0,0,0,0") << "no surface, no decal";
        detail::WorldLoader::unload();
    }
}

// The decal's albedo image lies over its faces as their texcoords place it,
// as on a surface drawn with that image.
TEST_F(EngineDecals, ADecalMeshLaysItsImageByItsTexcoords) {
    // The reference picture: the image drawn directly on a square with the same mesh the decal
    // uses later.
    const Ptr<Material> drawn = child("mesh_base");
    drawn->setTextureImage(drawn->findTexture("albedo"), quadrants());
    const Ptr<ObjectMeshStatic> square = ObjectMeshStatic::create(texturedSquareMesh());
    square->setMaterial(drawn, "*");
    square->release();
    const Ptr<Image> expected = render(cameraFromZ());
    // Removes the reference square, which would otherwise show the right image even if the decal
    // drew nothing.
    detail::WorldLoader::unload();

    quad(child("mesh_base"), 0);
    const Ptr<Material> material = child("decal_base");
    material->setTextureImage(material->findTexture("albedo"), quadrants());
    const Ptr<DecalMesh> decal = DecalMesh::create(texturedSquareMesh(), 3.0f, material->getName());
    // 2 above the surface and within the radius of 3. The decal keeps its full size, so its
    // texcoords fall on the same pixels as in the reference.
    decal->setWorldPosition(Math::dvec3(0, 0, 2));
    decal->release();
    const Ptr<Image> image = render(cameraFromZ());
    // One pixel on each side of the centre in both directions, so each quarter of the square is
    // compared.
    for (const int y : {SIZE / 2 - 8, SIZE / 2 + 8})
        for (const int x : {SIZE / 2 - 8, SIZE / 2 + 8})
            EXPECT_EQ(rgba(pixel(image, x, y)), rgba(pixel(expected, x, y))) << x << "," << y;
    // Opposite quarters must differ; without this, two pictures of one plain colour would pass the
    // comparison above.
    EXPECT_NE(rgba(pixel(image, SIZE / 2 - 8, SIZE / 2 - 8)), rgba(pixel(image, SIZE / 2 + 8, SIZE / 2 + 8)));
}
