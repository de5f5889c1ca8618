/*
 * Draws points, lines and triangles from small dynamic meshes and checks single pixels of the
 * rendered image. A test sets up a material, hands vertices and indices to dynamicObject, which
 * uploads them and leaves the object in the world, then renders and compares colours as text. The
 * materials' states may be changed after that and show in the next render, while changed indices
 * need a flush first. An alpha of 0 means that nothing was drawn at a pixel. The view from
 * cameraFromZ shows about 11 pixels a unit at the origin, which the pixel offsets rely on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;
using Math::vec4;

namespace {

constexpr int CENTRE = SIZE / 2;

// The layout of the layer's dynamic meshes and virtual primitives: position,
// point size, normal, patch id; 32 bytes a vertex.
const ObjectDynamic::Attribute LAYOUT[] = {{0, ObjectDynamic::TYPE_FLOAT, 3},
                                           {12, ObjectDynamic::TYPE_FLOAT, 1},
                                           {16, ObjectDynamic::TYPE_FLOAT, 3},
                                           {28, ObjectDynamic::TYPE_FLOAT, 1}};

// The defaults let a test give just a position: the size then leaves the material's primitive_size
// unscaled, and the patch id is 0.
struct Vertex {
    vec3 position;
    float size = 1.0f;
    float patch = 0.0f;
};

// An ObjectDynamic in the world holding the vertices and indices, flushed.
Ptr<ObjectDynamic> dynamicObject(int mode, const std::vector<Vertex>& vertices,
                                 const std::vector<int>& indices, const Ptr<Material>& material) {
    const Ptr<ObjectDynamic> object =
        ObjectDynamic::create(ObjectDynamic::DYNAMIC_VERTEX | ObjectDynamic::DYNAMIC_INDICES);
    object->setVertexFormat(LAYOUT, 4);
    object->setSurfaceMode(mode, 0);
    for (const Vertex& v : vertices) {
        const float position[3] = {v.position.x, v.position.y, v.position.z};
        const float normal[3] = {0, 0, 1};
        // Adding attribute 0 creates the vertex and returns its number, by which the other
        // attributes are filled in. The attribute numbers are places in LAYOUT, so the two must
        // change together.
        const int n = object->addVertexFloat(0, position, 3);
        object->setVertexFloat(n, 1, &v.size, 1);
        object->setVertexFloat(n, 2, normal, 3);
        object->setVertexFloat(n, 3, &v.patch, 1);
    }
    object->addIndicesArray(indices.data(), int(indices.size()));
    object->setBoundBox(Math::BoundBox(vec3(-1, -1, -1), vec3(1, 1, 1)));
    // What was added above is drawn only once it is flushed, vertices and indices each on their
    // own.
    object->flushVertex();
    object->flushIndices();
    object->setMaterial(material, "*");
    // The world keeps the object from here on, so it is still drawn after the caller drops the
    // pointer, until the world is unloaded.
    object->release();
    return object;
}

// A 2x2 image: red, green on top; blue, white below.
Ptr<Image> quarters() {
    const Ptr<Image> image = Image::create();
    image->create2D(2, 2, Image::FORMAT_RGBA8);
    const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int k = 0; k < 4; ++k) {
        Image::Pixel p;
        for (int c = 0; c < 3; ++c) p.i[c] = colours[k][c];
        p.i[3] = 255;
        // k counts along the rows: k = 2 is column 0 of row 1, the blue pixel at the lower left.
        image->set2D(k % 2, k / 2, p);
    }
    return image;
}

}  // namespace

using EnginePrimitives = RenderTest;

TEST_F(EnginePrimitives, PointSizesFollowTheCoordinateMode) {
    struct Case {
        const char* name;
        int coord;
        float primitiveSize;  // x the vertex's size 1
        bool coveredAt5;      // 5 pixels right of the centre
    };
    // At distance 5 one unit spans about 11 pixels.
    const Case cases[] = {{"constant screen size: 4 pixels", 2, 4.0f, false},
                          {"world size: 2 units, about 22 pixels", 0, 2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ptr<Material> material = child("vir_base");
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.2f, 0.4f, 0.6f, 1.0f));
        material->setParameterFloat(material->findParameter("primitive_size"), c.primitiveSize);
        material->setState("primitive", 0);
        material->setState("coord", c.coord);
        dynamicObject(ObjectDynamic::MODE_POINTS, {{vec3(0, 0, 0)}}, {0}, material);
        const Ptr<Image> image = render(cameraFromZ());
        // The albedo times 255: 0.2, 0.4 and 0.6 give 51, 102 and 153.
        EXPECT_EQ(rgba(pixel(image, CENTRE, CENTRE)), "51,102,153,255");
        // A point of 4 pixels reaches 2 to each side and misses the pixel at 5. One of about 22
        // reaches 11, so it covers 5 but not the 14 tested next.
        EXPECT_EQ(pixel(image, CENTRE + 5, CENTRE).i[3], c.coveredAt5 ? 255 : 0);
        EXPECT_EQ(rgba(pixel(image, CENTRE + 14, CENTRE)), "0,0,0,0");
        // Clears away this case's object, which would otherwise be drawn in the next case too.
        detail::WorldLoader::unload();
    }
}

TEST_F(EnginePrimitives, CameraRelativePositionsAreOffsetsFromTheEye) {
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat(material->findParameter("primitive_size"), 6.0f);
    material->setState("primitive", 0);
    material->setState("coord", 2);
    // 5 units ahead of an eye at (10, 0, 5) looking down -z.
    dynamicObject(ObjectDynamic::MODE_POINTS, {{vec3(0, 0, -5)}}, {0}, material);
    const Ptr<Camera> camera = Camera::create();
    camera->setProjection(Math::perspective(60.0f, 1.0f, 0.1f, 1e10f));
    camera->setModelview(Math::lookAt(dvec3(10, 0, 5), dvec3(10, 0, 0), dvec3(0, 1, 0)));
    // Taken as a world position, the vertex is 10 units to the left of the eye and 10 ahead, where
    // the 60 degree view reaches only about 5.8 to each side.
    EXPECT_EQ(pixel(render(camera), CENTRE, CENTRE).i[3], 0) << "world: (0, 0, -5) lies outside the view";
    // The same vertex is now read as an offset from the eye, which puts it straight ahead. Only
    // the state changes; the mesh isn't flushed again.
    material->setState("coord", 1);
    EXPECT_EQ(rgba(pixel(render(camera), CENTRE, CENTRE)), "255,255,255,255");
}

TEST_F(EnginePrimitives, ImagePointsShowVirImageUpright) {
    const Ptr<Material> material = child("vir_base");
    // Twenty pixels reach 10 to each side of the centre, so samples 5 away fall in the middle of
    // each quarter of the image.
    material->setParameterFloat(material->findParameter("primitive_size"), 20.0f);
    material->setState("coord", 2);
    material->setTextureImage(material->findTexture("vir_image"), quarters());
    dynamicObject(ObjectDynamic::MODE_POINTS, {{vec3(0, 0, 0)}}, {0}, material);
    material->setState("primitive", 2);
    const Ptr<Image> image = render(cameraFromZ());
    EXPECT_EQ(rgba(pixel(image, CENTRE - 5, CENTRE - 5)), "255,0,0,255");
    EXPECT_EQ(rgba(pixel(image, CENTRE + 5, CENTRE - 5)), "0,255,0,255");
    EXPECT_EQ(rgba(pixel(image, CENTRE - 5, CENTRE + 5)), "0,0,255,255");
    EXPECT_EQ(rgba(pixel(image, CENTRE + 5, CENTRE + 5)), "255,255,255,255");
    // The image stays set on the material, but in this state it is ignored and the point takes the
    // plain colour.
    material->setState("primitive", 0);
    EXPECT_EQ(rgba(pixel(render(cameraFromZ()), CENTRE - 5, CENTRE - 5)), "255,255,255,255")
        << "plain points";
}

TEST_F(EnginePrimitives, LinesDrawOnePixelWideSegmentsBetweenTheirEnds) {
    const Ptr<Material> material = child("vir_line");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // A horizontal segment and a vertical one, 0.55 units off the centre lines.
    dynamicObject(ObjectDynamic::MODE_LINES,
                  {{vec3(-1, 0.55f, 0)}, {vec3(1, 0.55f, 0)}, {vec3(0.55f, -1, 0)}, {vec3(0.55f, 1, 0)}},
                  {0, 1, 2, 3}, material);
    const Ptr<Image> image = render(cameraFromZ());
    // Walks nine pixels centred on (x0, y0) in steps of (dx, dy) and counts those drawn, checking
    // the colour of each. Walking across a segment thus gives its width in pixels.
    const auto covered = [&image](int x0, int y0, int dx, int dy) {
        int found = 0;
        for (int k = -4; k <= 4; ++k) {
            const Image::Pixel p = pixel(image, x0 + k * dx, y0 + k * dy);
            if (p.i[3] == 0) continue;
            EXPECT_EQ(rgba(p), "51,102,153,255");
            ++found;
        }
        return found;
    };
    // About 11 pixels a unit: the segments lie 6 pixels above and right of the centre lines.
    EXPECT_EQ(covered(CENTRE - 6, CENTRE - 6, 0, 1), 1) << "across the horizontal segment";
    // The walk is made 8 pixels below the centre, about 0.7 units, so it still crosses the
    // segment, which ends at 1, and keeps clear of the horizontal one.
    EXPECT_EQ(covered(CENTRE + 6, CENTRE + 8, 1, 0), 1) << "across the vertical segment";
    EXPECT_EQ(covered(CENTRE - 20, CENTRE - 6, 0, 1), 0) << "beyond the horizontal segment's end";
    EXPECT_EQ(rgba(pixel(image, CENTRE - 6, CENTRE + 6)), "0,0,0,0") << "off both";
}

TEST_F(EnginePrimitives, TrianglesCarryThePatchIdOfAttribute3AndShowTheLastFlush) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
    // The id is drawn as a colour, low byte first: 70000 = 112 + 17 * 256 + 1 * 65536, hence
    // 112,17,1. Being above 65535, it needs the third byte as well.
    const float patch = 70000.0f;
    const Ptr<ObjectDynamic> object =
        dynamicObject(ObjectDynamic::MODE_TRIANGLES,
                      {{vec3(-1, -1, 0), 1, patch},
                       {vec3(1, -1, 0), 1, patch},
                       {vec3(1, 1, 0), 1, patch},
                       {vec3(-1, 1, 0), 1, patch}},
                      {0, 1, 2, 0, 2, 99}, material);  // the second triangle has an index out of range
    // With four vertices, index 99 points at nothing. Only the triangle that uses it is dropped;
    // the one before it is still drawn.
    Ptr<Image> image = render(cameraFromZ(), -1);
    EXPECT_EQ(rgba(pixel(image, CENTRE + 6, CENTRE + 6)), "112,17,1,255")
        << "lower right: the first triangle";
    EXPECT_EQ(rgba(pixel(image, CENTRE - 6, CENTRE - 6)), "0,0,0,0") << "upper left: left out";

    // New indices alone change nothing on screen: the render goes on showing the last flush until
    // flushIndices. The vertices are the same, so they need no second flush.
    object->setIndicesArray(std::vector<int>{0, 1, 2, 0, 2, 3}.data(), 6);
    EXPECT_EQ(rgba(pixel(render(cameraFromZ(), -1), CENTRE - 6, CENTRE - 6)), "0,0,0,0") << "not flushed";
    object->flushIndices();
    EXPECT_EQ(rgba(pixel(render(cameraFromZ(), -1), CENTRE - 6, CENTRE - 6)), "112,17,1,255");
}
