/*
 * Renders real frames and compares pixels, first without a box in view and then with one, so no
 * expected colours need to be stored. The drawing tests insist on the OpenGL backend and cover
 * images of several shapes, a texture filled from chosen nodes, and the stereo frame. A second
 * fixture starts the engine on the null backend and checks that the renders are refused and
 * logged. The helpers read single texels and measure which area of an image has changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/interaction/enginemgr/tests/EngineMgrFixture.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Image.h"
#include "platform/engine/Render.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Texture;

namespace {

using EngineMgrRender = EngineMgrTest;

// The engine started on the null backend, which draws nothing.
class EngineMgrNullRender : public HostFixture {
protected:
    // The engine's data must be installed before the engine starts, because the data path passed
    // to it points there.
    void SetUp() override {
        HostFixture::SetUp();
        std::string output;
        ASSERT_TRUE(installEngineData(m_temp.path() / "Data", output)) << output;
        std::vector<std::string> words = {"engine", "-data_path", DataFolder(), "-video_app", "null"};
        std::vector<char*> argv;
        // The pointers refer to the strings' own buffers, so words must stay alive and unchanged
        // until StartEngine returns.
        for (std::string& word : words) argv.push_back(word.data());
        ASSERT_TRUE(m_context->StartEngine(int(argv.size()), argv.data()));
        Frame();
        m_mgr = dynamic_cast<CZKUNEngineMgr*>(m_context->GetEngineMgr());
        ASSERT_TRUE(m_mgr);
    }
    CZKUNEngineMgr* m_mgr = nullptr;
};

Ptr<Texture> RenderTexture(int width, int height) {
    const Ptr<Texture> texture = Texture::create();
    // The render flag makes the texture usable as a drawing target, which RenderCameraToTexture
    // needs.
    texture->create2D(width, height, Texture::FORMAT_RGBA8, Texture::FLAGS_RENDER);
    return texture;
}

// The four channels are returned as a vector, so a test can compare whole texels at once and a
// failure prints their values.
std::vector<int> Texel(const Ptr<Unigine::Image>& image, int x, int y) {
    const Unigine::Image::Pixel pixel = image->get2D(x, y);
    return std::vector<int>(pixel.i, pixel.i + 4);
}

Ptr<Unigine::Image> ImageOf(const Ptr<Texture>& texture) {
    const Ptr<Unigine::Image> image = Unigine::Image::create();
    texture->getImage(image);
    return image;
}

// The columns and rows in which the image differs from the one without the box.
struct Extent {
    // Zero in both fields means that no pixel changed.
    int width = 0;
    int height = 0;
};

Extent ExtentOfChange(const Ptr<Unigine::Image>& empty, const Ptr<Unigine::Image>& image) {
    // The bounds start inside out, so the first differing pixel sets all four of them.
    int left = image->getWidth(), right = -1, top = image->getHeight(), bottom = -1;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            if (Texel(empty, x, y) == Texel(image, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Both bounds are inclusive, hence the added 1: changes in columns 10 to 19 give a width of
    // 10. A right bound still at -1 means that nothing differed.
    return right < 0 ? Extent{} : Extent{right - left + 1, bottom - top + 1};
}

// The camera at the origin looking along +y.
void LookAlongY(CZKUNEngineMgr& mgr) {
    mgr.SetCameraPosition(IZKUNEngineMgr::CZKIMPosition(0, 0, 0));
    mgr.SetCameraDirection(IZKUNEngineMgr::CZKIMVector(0, 1, 0), IZKUNEngineMgr::CZKIMVector(0, 0, 1));
}

}  // namespace

TEST_F(EngineMgrRender, TheViewRendersIntoAnImageOfTheAskedSize) {
    // Checked first because a missing driver would otherwise show up only as puzzling failures
    // further down.
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl")
        << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
    m_mgr->SetCameraPosition(IZKUNEngineMgr::CZKIMPosition(0, 0, 0));
    m_mgr->SetCameraDirection(IZKUNEngineMgr::CZKIMVector(0, 1, 0), IZKUNEngineMgr::CZKIMVector(0, 0, 1));
    CZKUNImage empty;
    // The view without the box is the reference for the comparison, so it has to be rendered
    // before the box is created.
    ASSERT_TRUE(m_mgr->RenderToImage(64, 48, empty));
    // The box is centred 10 units ahead on the view axis, so it must cover the image's middle
    // pixel, (32, 24) of 64 x 48.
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
    EXPECT_NE(std::vector<int>(before.i, before.i + 4), std::vector<int>(after.i, after.i + 4));
}

// A 310 x 167 preview of a 16:9 window shows a cube's face square, as a
// 64 x 96 one does: the projection follows the image's aspect.
TEST_F(EngineMgrRender, ImagesOfAnyAspectShowTheViewUnstretched) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl");
    LookAlongY(*m_mgr);
    // The first shape, about 1.86, is wider than 16:9 and the second, about 0.67, is much
    // narrower, so the projection is corrected in both directions.
    const struct {
        int width, height;
    } sizes[] = {{310, 167}, {64, 96}};
    std::vector<CZKUNImage> empty(2);
    // Both references are taken before the box exists, one for each size, since only images of
    // equal size can be compared pixel by pixel.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_mgr->RenderToImage(sizes[i].width, sizes[i].height, empty[i]));
    // The face is 2 x 2 units and the box almost without depth, so the changed area is that of a
    // flat square.
    Box(Unigine::Math::dvec3(0, 10, 0), Unigine::Math::vec3(1, 0.01f, 1));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].width) + " x " + std::to_string(sizes[i].height));
        CZKUNImage image;
        ASSERT_TRUE(m_mgr->RenderToImage(sizes[i].width, sizes[i].height, image));
        const Extent face = ExtentOfChange(empty[i].GetImagePtr(), image.GetImagePtr());
        // A face of a few rows at least keeps the ratio below meaningful and its divisor above
        // zero.
        ASSERT_GT(face.height, 4);
        EXPECT_NEAR(double(face.width) / face.height, 1.0, 0.1) << face.width << " x " << face.height;
    }
}

TEST_F(EngineMgrRender, NodesRenderIntoATextureAsTheCameraSeesThem) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl");
    LookAlongY(*m_mgr);
    const Ptr<Unigine::Camera> camera = GetCurrentPlayer()->getCamera();
    // An empty dummy node stands for an empty scene and gives the background that the later
    // texture is compared with.
    const Ptr<Texture> empty = RenderTexture(32, 32);
    ASSERT_TRUE(m_mgr->RenderCameraToTexture(empty, camera, {Unigine::NodeDummy::create()}));
    const auto box = Box(Unigine::Math::dvec3(0, 10, 0), Unigine::Math::vec3(1, 1, 1));
    const Ptr<Texture> texture = RenderTexture(32, 32);
    ASSERT_TRUE(m_mgr->RenderCameraToTexture(texture, camera, {Ptr<Unigine::Node>(box)}));
    // The box covers the middle of the view and nothing of its corners.
    const Ptr<Unigine::Image> seen = ImageOf(texture), background = ImageOf(empty);
    EXPECT_NE(Texel(seen, 16, 16), Texel(background, 16, 16));
    EXPECT_EQ(Texel(seen, 1, 1), Texel(background, 1, 1));
    // A null texture is refused whatever the camera and nodes are.
    EXPECT_FALSE(m_mgr->RenderCameraToTexture(Ptr<Texture>(), camera, {Ptr<Unigine::Node>(box)}));
}

// Both eyes see the view, squeezed side by side into the frame; nothing is
// written to disk.
TEST_F(EngineMgrRender, TheStereoTestShowsTheViewOnceForEachEyeSideBySide) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl");
    LookAlongY(*m_mgr);
    // Stereo is on for exactly one frame. Switching it off afterwards runs no new frame, so the
    // image read back is still the stereo one.
    const auto stereoFrame = [&] {
        m_mgr->SetStereoTestMode(true);
        Frame();
        m_mgr->SetStereoTestMode(false);
        const Ptr<Unigine::Image> frame = Unigine::Image::create();
        EXPECT_EQ(Unigine::App::get()->getFrame(frame), 1);
        return frame;
    };
    // Only the direct entries of the folder are counted, before and after the two stereo frames.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(m_temp.path()),
                                           std::filesystem::directory_iterator());
    const Ptr<Unigine::Image> empty = stereoFrame();
    Box(Unigine::Math::dvec3(0, 10, 0), Unigine::Math::vec3(1, 1, 1));
    const Ptr<Unigine::Image> frame = stereoFrame();
    const int w = frame->getWidth(), h = frame->getHeight();
    // The middles of the left and right halves, where each eye's view shows the box.
    for (const int x : {w / 4, 3 * w / 4}) EXPECT_NE(Texel(frame, x, h / 2), Texel(empty, x, h / 2)) << x;
    EXPECT_EQ(Texel(frame, w / 4, h / 2), Texel(frame, 3 * w / 4, h / 2));
    // The middle of the frame is the seam where the two views meet, so only background shows
    // there. A single view across the whole frame would have the box at this place.
    EXPECT_EQ(Texel(frame, w / 2, h / 2), Texel(empty, w / 2, h / 2));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_temp.path()),
                            std::filesystem::directory_iterator()),
              filesBefore);
}

TEST_F(EngineMgrNullRender, RendersFailWithoutADrawingBackend) {
    ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "null");
    const LogCapture log;
    CZKUNImage image;
    EXPECT_FALSE(m_mgr->RenderToImage(64, 48, image));
    // The refusal comes before anything is handed over, so the image still holds nothing.
    EXPECT_FALSE(image.GetImagePtr());
    const Unigine::Vector<Ptr<Unigine::Node>> nodes = {Unigine::NodeDummy::create()};
    // Texture, camera and node list are all supplied, so the refusal must come from the backend
    // check and not from a missing argument.
    EXPECT_FALSE(m_mgr->RenderCameraToTexture(RenderTexture(32, 32), GetCurrentPlayer()->getCamera(), nodes));
    // One error for each of the two refused renders.
    EXPECT_EQ(log.errors.size(), 2u);
}
