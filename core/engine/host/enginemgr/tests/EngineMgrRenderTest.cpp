/*
 * Tests the engine manager's rendering into images and textures on two backends. On OpenGL the
 * view must come out as an image with pixels, and nodes must render into a texture; on the null
 * backend the same two calls must fail. The tests that render assert the backend's name first, so
 * a machine without the expected one stops there and not at a later picture check. The stereo test
 * looks only at files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/host/enginemgr/tests/EngineMgrFixture.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Image.h"
#include "platform/engine/Render.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Texture;

namespace {

using EngineMgrRender = EngineMgrTest;

// The engine started on the null backend, which draws nothing.
class EngineMgrNullRender : public HostFixture {
protected:
    // Builds its own command line to choose the null backend. Unlike StartEngine(), it installs no
    // engine data and sets no fixed step.
    void SetUp() override {
        HostFixture::SetUp();
        std::vector<std::string> words = {"engine", "-data_path", DataFolder(), "-video_app", "null"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        ASSERT_TRUE(m_context->StartEngine(int(argv.size()), argv.data()));
        Frame();
        // The context hands out the interface, while the tests call the concrete class. The
        // pointer is not owned here and is of no use once TearDown() has dropped the context.
        m_mgr = dynamic_cast<CZKUNEngineMgr*>(m_context->GetEngineMgr());
        ASSERT_TRUE(m_mgr);
    }
    CZKUNEngineMgr* m_mgr = nullptr;
};

Ptr<Texture> RenderTexture(int width, int height) {
    const Ptr<Texture> texture = Texture::create();
    texture->create2D(width, height, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER);
    return texture;
}

}  // namespace

TEST_F(EngineMgrRender, TheViewRendersIntoAnImageOfTheAskedSize) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl")
        << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
    m_mgr->SetCameraPosition(IZKUNEngineMgr::CZKIMPosition(0, 0, 0));
    // The camera looks along +y from the origin with z up, so a box at (0, 10, 0) lies straight
    // ahead.
    m_mgr->SetCameraDirection(IZKUNEngineMgr::CZKIMVector(0, 1, 0), IZKUNEngineMgr::CZKIMVector(0, 0, 1));
    CZKUNImage empty;
    // This picture is taken before the box exists and serves as the reference for the comparison
    // below.
    ASSERT_TRUE(m_mgr->RenderToImage(64, 48, empty));
    Box(Unigine::Math::dvec3(0, 10, 0), Unigine::Math::vec3(2, 2, 2));
    CZKUNImage image;
    ASSERT_TRUE(m_mgr->RenderToImage(64, 48, image));
    const Ptr<Unigine::Image> rendered = image.GetImagePtr();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->getWidth(), 64);
    EXPECT_EQ(rendered->getHeight(), 48);
    ASSERT_NE(rendered->getPixels(), nullptr);
    // The box in front of the camera changes the middle of the view.
    const Unigine::Image::Pixel before = empty.GetImagePtr()->get2D(32, 24);
    const Unigine::Image::Pixel after = rendered->get2D(32, 24);
    // Pixel (32, 24) is the middle of a 64 by 48 image; a difference in one of its four channels
    // is enough.
    EXPECT_NE(std::vector<int>(before.i, before.i + 4), std::vector<int>(after.i, after.i + 4));
}

TEST_F(EngineMgrRender, NodesRenderIntoATexture) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl");
    const auto box = Box(Unigine::Math::dvec3(0, 10, 0), Unigine::Math::vec3(1, 1, 1));
    Unigine::Vector<Ptr<Unigine::Node>> nodes = {Ptr<Unigine::Node>(box)};
    EXPECT_TRUE(m_mgr->RenderCameraToTexture(RenderTexture(32, 32), GetCurrentPlayer()->getCamera(), nodes));
    // A null target must be refused even though the camera and the nodes are valid.
    EXPECT_FALSE(m_mgr->RenderCameraToTexture(Ptr<Texture>(), GetCurrentPlayer()->getCamera(), nodes));
}

TEST_F(EngineMgrRender, TheStereoTestWritesNoFile) {
    // Counting uses up a directory iterator, so each count makes a new one. Only the folder's
    // direct entries are counted.
    const auto before = std::distance(std::filesystem::directory_iterator(m_temp.path()),
                                      std::filesystem::directory_iterator());
    m_mgr->SetStereoTestMode(true);
    Frames(2);
    m_mgr->SetStereoTestMode(false);
    const auto after = std::distance(std::filesystem::directory_iterator(m_temp.path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(after, before);
    // This path is not in the temporary folder, so the count above would miss a file written
    // there.
    EXPECT_FALSE(std::filesystem::exists("D:/left.png"));
}

TEST_F(EngineMgrNullRender, RendersFailWithoutADrawingBackend) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "null");
    CZKUNImage image;
    EXPECT_FALSE(m_mgr->RenderToImage(64, 48, image));
    // A failed render must not leave the caller with an image.
    EXPECT_FALSE(image.GetImagePtr());
    const Unigine::Vector<Ptr<Unigine::Node>> nodes = {Unigine::NodeDummy::create()};
    // Texture, camera and nodes are all supplied, which leaves the backend as the reason for the
    // failure.
    EXPECT_FALSE(m_mgr->RenderCameraToTexture(RenderTexture(32, 32), GetCurrentPlayer()->getCamera(), nodes));
}
