#include <gtest/gtest.h>

#include <string>

#include "core/engine/interaction/camera/CZKUNCamera.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"
#include "platform/engine/Render.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using Position = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using Vector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// The dome screen's camera: 90 degrees, looking straight down from 2 above
// the origin with north up, so its frame is the world's.
class CameraLightmap : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        ASSERT_EQ(std::string(Unigine::Render::get()->getBackendName()), "opengl")
            << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
        m_camera.SetProjection(90.0f, 1.0f, 0.1f, 100.0f);
        m_camera.SetModeView(Position(0, 0, 2), Vector(0, 0, -1), Vector(0, 1, 0));
    }
    void TearDown() override {
        for (const std::string& error : m_log.errors) ADD_FAILURE() << error;
        NavigationTest::TearDown();
    }

    float Render() {
        const float rate = m_camera.RenderLightmap(m_image);
        m_map = m_image.GetImagePtr();
        return rate;
    }
    // The light-map pixel of a direction: u from the azimuth, v from the angle to +z.
    Image::Pixel At(int x, int y) const { return m_map->get2D(x, y); }
    static bool Red(const Image::Pixel& p) { return p.i[0] == 255 && p.i[1] == 0 && p.i[2] == 0 && p.i[3] == 255; }
    static bool White(const Image::Pixel& p) {
        return p.i[0] == 255 && p.i[1] == 255 && p.i[2] == 255 && p.i[3] == 100;
    }

    LogCapture m_log;
    CZKUNCamera m_camera;
    CZKUNImage m_image;
    Ptr<Image> m_map;
};

}  // namespace

// The seam (u = 1) and the lower pole (v = 1) write the last column and row:
// a write past them would be logged as an error, which fails the test.
TEST_F(CameraLightmap, OpenSpaceIsAllSkyUpToTheSeamAndPoles) {
    EXPECT_EQ(Render(), 1.0f);
    ASSERT_TRUE(m_map);
    ASSERT_EQ(m_map->getWidth(), 512);
    ASSERT_EQ(m_map->getHeight(), 512);
    for (int y : {0, 100, 255, 300, 511})
        for (int x : {0, 128, 300, 511}) EXPECT_TRUE(White(At(x, y))) << x << "," << y;
}

TEST_F(CameraLightmap, ABlockedDirectionIsRedAtItsPixel) {
    // A box north of the camera from its height up to 1 above it: the
    // direction to its face centre (0, 3, 0.5) has azimuth 90 degrees (u 0.25)
    // and lies 80.5 degrees from +z (v 0.447).
    Box(dvec3(0, 4, 2.5), vec3(2, 1, 0.5));
    const float rate = Render();
    EXPECT_GT(rate, 0.8f);
    EXPECT_LT(rate, 1.0f);
    EXPECT_TRUE(Red(At(128, 229)));
    EXPECT_TRUE(White(At(384, 229)));  // south is open
    EXPECT_TRUE(White(At(128, 10)));   // so is the sky straight above
    EXPECT_TRUE(White(At(128, 300)));  // below the horizon nothing counts
}

TEST_F(CameraLightmap, AnEnclosedCameraHasNoOpenSky) {
    // Seen from inside, the box's faces need both sides drawn.
    const auto material = Unigine::Materials::get()->findMaterial("mesh_base")->inherit("test_two_sided");
    material->setTwoSided(1);
    Box(dvec3(0, 0, 2), vec3(5, 5, 5))->setMaterial(material, "*");
    const float rate = Render();
    Unigine::Materials::get()->removeMaterial(material->getGUID());
    EXPECT_GE(rate, 0.0f);
    EXPECT_LT(rate, 0.01f);
    for (int x : {0, 200, 511}) {
        EXPECT_TRUE(Red(At(x, 0))) << x;
        EXPECT_TRUE(Red(At(x, 200))) << x;
        EXPECT_TRUE(White(At(x, 400))) << x;
    }
}

TEST_F(CameraLightmap, CopiesShareTheEngineCamera) {
    CZKUNCamera copy(m_camera);
    copy.SetProjection(60.0f, 2.0f, 1.0f, 50.0f);
    EXPECT_EQ(m_camera.GetCameraPtr(), copy.GetCameraPtr());
    EXPECT_EQ(m_camera.GetCameraPtr()->getProjection(), Unigine::Math::perspective(60.0f, 2.0f, 1.0f, 50.0f));
    CZKUNCamera other;
    EXPECT_NE(other.GetCameraPtr(), m_camera.GetCameraPtr());
    other = m_camera;
    EXPECT_EQ(other.GetCameraPtr(), m_camera.GetCameraPtr());
}

TEST_F(CameraLightmap, TheViewLooksAlongTheDirectionFromThePosition) {
    const Ptr<Unigine::Camera> camera = m_camera.GetCameraPtr();
    EXPECT_LT(Unigine::Math::length(camera->getPosition() - dvec3(0, 0, 2)), 1e-9);
    const Unigine::Math::dmat4 toWorld = Unigine::Math::inverse(camera->getModelview());
    const dvec3 forward = toWorld * dvec3(0, 0, -1) - toWorld * dvec3(0, 0, 0);
    const dvec3 up = toWorld * dvec3(0, 1, 0) - toWorld * dvec3(0, 0, 0);
    EXPECT_LT(Unigine::Math::length(forward - dvec3(0, 0, -1)), 1e-9);
    EXPECT_LT(Unigine::Math::length(up - dvec3(0, 1, 0)), 1e-9);
}
