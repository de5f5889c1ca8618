#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Image.h"
#include "platform/engine/Render.h"
#include "platform/engine/tests/SceneFixture.h"

// The side of the images the render tests draw.
constexpr int SIZE = 64;

// The world through the camera in a SIZE x SIZE image; skip -1 is the id render.
inline Unigine::Ptr<Unigine::Image> render(const Unigine::Ptr<Unigine::Camera>& camera, int skip = 0) {
    const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
    EXPECT_TRUE(Unigine::Render::get()->renderImage2D(camera, image, SIZE, SIZE, 0, skip));
    return image;
}

// A scene test that draws with OpenGL (EGL surfaceless on llvmpipe). Without
// OpenGL it fails, unless ZK_ENGINE_ALLOW_NO_GL=1 lets it skip; a GL_KHR_debug
// error logged while it runs fails it.
class RenderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (std::string(Unigine::Render::get()->getBackendName()) == "opengl") return;
        const char* allow = std::getenv("ZK_ENGINE_ALLOW_NO_GL");
        if (allow && std::string(allow) == "1") GTEST_SKIP() << "no OpenGL";
        FAIL() << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
    }
    void TearDown() override {
        for (const Unigine::UGUID& guid : made_) Unigine::Materials::get()->removeMaterial(guid);
        for (const std::string& error : log.errors)
            EXPECT_EQ(error.rfind("OpenGL:", 0), std::string::npos) << error;
        SceneTest::TearDown();
    }

    // Looks at the origin from +z at distance, far plane 1e10.
    static Unigine::Ptr<Unigine::Camera> cameraFromZ(double distance = 5.0) {
        using namespace Unigine;
        const Ptr<Camera> camera = Camera::create();
        camera->setProjection(Math::perspective(60.0f, 1.0f, 0.1f, 1e10f));
        camera->setModelview(
            Math::lookAt(Math::dvec3(0, 0, distance), Math::dvec3(0, 0, 0), Math::dvec3(0, 1, 0)));
        return camera;
    }

    // A child of the base, removed after the test.
    Unigine::Ptr<Unigine::Material> child(const char* base) {
        const std::string name = std::string("test_") + base + "_" + std::to_string(made_.size());
        const auto material = Unigine::Materials::get()->findMaterial(base)->inherit(name.c_str());
        made_.push_back(material->getGUID());
        return material;
    }

    // A square of side 2 at (x, 0, z) facing +z, drawn with material and kept by the world.
    static Unigine::Ptr<Unigine::ObjectMeshStatic> quad(const Unigine::Ptr<Unigine::Material>& material,
                                                        double z, double x = 0.0) {
        const auto object = squareAt(Unigine::Math::dvec3(x, 0, z));
        object->setMaterial(material, "*");
        object->release();
        return object;
    }

    // The square of side 2 at the origin facing +z, every vertex carrying in texcoord 1
    // the PBR record id (x) and the patch id (y).
    static Unigine::Ptr<Unigine::Mesh> patchSquare(int patch, int pbrMat = 0) {
        using Unigine::Math::vec2;
        using Unigine::Math::vec3;
        const auto mesh = Unigine::Mesh::create();
        const int s = mesh->addSurface("patch");
        for (const vec3& v : {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)}) {
            mesh->addVertex(v, s);
            mesh->addTexCoord0(vec2(0, 0), s);
            mesh->addTexCoord1(vec2(float(pbrMat), float(patch)), s);
        }
        for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
        mesh->createBounds();
        return mesh;
    }

    static Unigine::Image::Pixel pixel(const Unigine::Ptr<Unigine::Image>& image, int x, int y) {
        return image->get2D(x, y);
    }

private:
    std::vector<Unigine::UGUID> made_;
};

// An 8 x 8 image in four flat quadrants: red, green on the first rows, blue, yellow below.
inline Unigine::Ptr<Unigine::Image> quadrants() {
    using Unigine::Image;
    const Unigine::Ptr<Image> image = Image::create();
    image->create2D(8, 8, Image::FORMAT_RGBA8);
    const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int* c = colours[(y / 4) * 2 + x / 4];
            Image::Pixel p;
            p.i[0] = c[0], p.i[1] = c[1], p.i[2] = c[2], p.i[3] = 255;
            image->set2D(x, y, p);
        }
    return image;
}

// The square of side 2 at the origin facing +z, its texcoords spanning the unit square.
inline Unigine::Ptr<Unigine::Mesh> texturedSquareMesh() {
    using Unigine::Math::vec2;
    using Unigine::Math::vec3;
    const auto mesh = Unigine::Mesh::create();
    const int s = mesh->addSurface("square");
    const vec2 uvs[4] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    const vec3 corners[4] = {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)};
    for (int i = 0; i < 4; ++i) {
        mesh->addVertex(corners[i], s);
        mesh->addTexCoord0(uvs[i], s);
    }
    for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
    mesh->createBounds();
    return mesh;
}

// A float texel of the four values.
inline Unigine::Image::Pixel floatTexel(const Unigine::Math::vec4& v) {
    Unigine::Image::Pixel p;
    for (int c = 0; c < 4; ++c) p.f[c] = v[c];
    return p;
}

// A full float table (1024 x 1024), every texel filled with the value, its
// pixels not written: the table of one value that a table made or filled is.
inline Unigine::Ptr<Unigine::Image> filledTable(const Unigine::Math::vec4& value) {
    const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
    image->create2D(1024, 1024, Unigine::Image::FORMAT_RGBA32F);
    image->fill(floatTexel(value));
    return image;
}

// The RGBA of a pixel as text, for readable failures.
inline std::string rgba(const Unigine::Image::Pixel& p) {
    return std::to_string(p.i[0]) + "," + std::to_string(p.i[1]) + "," + std::to_string(p.i[2]) + "," +
           std::to_string(p.i[3]);
}
