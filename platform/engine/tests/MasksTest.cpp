/*
 * Renders small scenes and reads back pixels to check which fragments the mask materials write or
 * discard. Inputs reach the shaders in two forms: matrices as arrays of four row vectors, and
 * lookup tables as float images one texel high. A child material is configured first, then put on
 * geometry and rendered, and the centre pixel or its neighbours are compared.
 */
#include <gtest/gtest.h>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec4;

namespace {

// Element r of the array is row r of the matrix; sending columns instead would hand the shader the
// transpose.
Vector<vec4> rowsOf(const Math::mat4& m) {
    Vector<vec4> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(m.getRow(r));
    return rows;
}

// Projection times view of a camera, as the masks take it.
Math::mat4 viewProjection(const Camera& camera) {
    // The view applies first, so it stands on the right. It is brought to float before the
    // product.
    return camera.getProjection() * Math::mat4(camera.getModelview());
}

// A float table image of one row.
Ptr<Image> table(std::initializer_list<vec4> texels) {
    // Texel x holds entry x. The float format keeps values such as -0.5 and 6, which a normalized
    // 8-bit format would clamp.
    const Ptr<Image> image = Image::create();
    image->create2D(int(texels.size()), 1, Image::FORMAT_RGBA32F);
    int x = 0;
    for (const vec4& t : texels) {
        Image::Pixel p;
        for (int k = 0; k < 4; ++k) p.f[k] = t[k];
        image->set2D(x++, 0, p);
    }
    return image;
}

}  // namespace

using EngineMasks = RenderTest;

TEST_F(EngineMasks, BoardDepthAndIdsReachAFloatTargetExactly) {
    const Ptr<Camera> camera = cameraFromZ();
    const Ptr<Texture> texture = Texture::create();
    ASSERT_TRUE(texture->create2D(SIZE, SIZE, Texture::FORMAT_RGBA32F, Texture::FLAGS_RENDER));
    const Ptr<TextureRender> target = TextureRender::create();
    target->create2D(SIZE, SIZE);
    target->setColorTexture(0, texture);
    const Ptr<Material> material = child("depth_mask_mesh_base");
    material->setParameterArray(material->findParameter("projection_transform"),
                                rowsOf(viewProjection(*camera)));
    // The id 3001 doesn't fit in 8 bits but is exact in a float, which is why the target is
    // RGBA32F and the id can be compared with EXPECT_EQ.
    const Ptr<ObjectMeshStatic> board = ObjectMeshStatic::create(patchSquare(3001));
    board->setMaterial(material, "*");
    const Ptr<Viewport> viewport = Viewport::create();
    viewport->setSkipFlags(Viewport::SKIP_VISUALIZER | Viewport::SKIP_SHADOWS);
    const Ptr<Image> image = Image::create();
    // Draws the board in one mode and returns the centre pixel. The target is disabled before its
    // texture is read. EXPECT is used because ASSERT holds a bare return, which a lambda returning
    // a value can't compile.
    const auto centreAfter = [&](int mode) {
        material->setState("rendMode", mode);
        target->enable();
        EXPECT_TRUE(viewport->renderNodes(camera, {board}));
        target->disable();
        EXPECT_TRUE(texture->getImage(image));
        EXPECT_EQ(image->getFormat(), Image::FORMAT_RGBA32F);
        return image->get2D(SIZE / 2, SIZE / 2);
    };
    const Image::Pixel depth = centreAfter(1);
    // Mode 1 puts depth in the first channel and mode 2 the id in the third. Mode 0 comes last,
    // over what mode 2 left in the target.
    EXPECT_GT(depth.f[0], 0.0f);
    EXPECT_LE(depth.f[0], 1.0f);
    EXPECT_EQ(centreAfter(2).f[2], 3001.0f);
    EXPECT_EQ(centreAfter(0).f[3], 0.0f) << "mode 0 draws nothing";
}

TEST_F(EngineMasks, BoardMaskDiscardsWhatLiesBelowTheBoard) {
    const Ptr<Camera> camera = cameraFromZ();
    const Math::vec4 clip = viewProjection(*camera) * vec4(0, 0, 0, 1);
    // Dividing by w gives a depth from -1 to 1, and this maps it to 0 to 1: 0.9 becomes 0.95.
    const float boardDepth = clip.z / clip.w * 0.5f + 0.5f;  // the board lies at z = 0
    for (const double z : {-0.5, 0.5}) {
        SCOPED_TRACE(z);
        const Ptr<Material> material = child("mesh_base");
        material->setState("boardMask", 1);
        // Unlike the depth mask material above, this one gets projection and view as two separate
        // parameters, so the product must not be passed here.
        material->setParameterArray(material->findParameter("projection_transform"),
                                    rowsOf(camera->getProjection()));
        material->setParameterArray(material->findParameter("modeView_transform"),
                                    rowsOf(Math::mat4(camera->getModelview())));
        const Ptr<Image> depth = Image::create();
        depth->create2D(SIZE, SIZE, Image::FORMAT_RGBA32F);
        Image::Pixel value;
        value.f[0] = boardDepth;
        // Every texel gets the same depth, so the lookup gives the board's depth wherever the
        // quad's pixels fall.
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) depth->set2D(x, y, value);
        material->setTextureImage(material->findTexture("board_depth"), depth);
        quad(material, z);
        const Ptr<Image> image = Image::create();
        ASSERT_TRUE(Render::get()->renderImage2D(camera, image, SIZE, SIZE));
        // The camera looks down from +z, so the quad at z = -0.5 is behind the board and leaves
        // alpha 0, while the one at 0.5 is in front and gives 255.
        EXPECT_EQ(pixel(image, SIZE / 2, SIZE / 2).i[3], z < 0 ? 0 : 255);
        // Removes this pass's quad, so that the next render shows only its own.
        detail::WorldLoader::unload();
    }
}

TEST_F(EngineMasks, TerrainHoleDiscardsInsideAUnitPrism) {
    const Ptr<Material> material = child("terrain_mesh_base");
    // One hole (k = 0) of six planes facing out of the cube |x|, |y|, |z| <= 0.5.
    material->setTextureImage(material->findTexture("hole_id"), table({vec4(1, 0, 0, 0), vec4(0, 0, 0, 0)}));
    // The 6 matches the six planes below. For a plane (n, d), a point is inside when n.p + d is
    // negative: the origin gives -0.5 for each of them.
    material->setTextureImage(material->findTexture("hole_index"), table({vec4(0, 6, 0, 0)}));
    material->setTextureImage(material->findTexture("hole_plane"),
                              table({vec4(1, 0, 0, -0.5f), vec4(-1, 0, 0, -0.5f), vec4(0, 1, 0, -0.5f),
                                     vec4(0, -1, 0, -0.5f), vec4(0, 0, 1, -0.5f), vec4(0, 0, -1, -0.5f)}));
    quad(material, 0);
    const Ptr<Image> image = Image::create();
    ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE));
    // About 11 pixels per unit: the hole spans pixels 27-37 across the centre.
    EXPECT_EQ(pixel(image, SIZE / 2, SIZE / 2).i[3], 0);
    // 4 pixels are about 0.36 units, within the half width of 0.5; the 9 pixels used below are
    // about 0.82 units and lie outside.
    EXPECT_EQ(pixel(image, SIZE / 2 + 4, SIZE / 2 - 4).i[3], 0);
    EXPECT_EQ(pixel(image, SIZE / 2 + 9, SIZE / 2).i[3], 255);
    EXPECT_EQ(pixel(image, SIZE / 2, SIZE / 2 - 9).i[3], 255);
}
