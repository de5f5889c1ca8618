/*
 * Tests the image cache with a picture file that the fixture writes into a temporary folder before
 * each test. The cases cover the identity of cached pointers, failed loads, resampling of raw
 * records, and removal.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/image/CZKUNImageMgr.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;

namespace {

class ImageMgr : public ::testing::Test {
protected:
    void SetUp() override {
        const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
        // Both sides are powers of two, so LoadImage keeps the width of 4 checked below.
        image->create2D(4, 2, Unigine::Image::FORMAT_RGBA8);
        ASSERT_TRUE(image->save((folder.path() / "a.png").c_str()));
    }

    TempDir folder;
    CZKUNImageMgr cache;
};

}  // namespace

TEST_F(ImageMgr, OneImagePerName) {
    CZKUNImage* first = cache.LoadImage(L"a", folder.wide("a.png"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetImageName(), L"a");
    // Loading the name again returns the same object, though the file is read anew.
    EXPECT_EQ(cache.LoadImage(L"a", folder.wide("a.png")), first);
    EXPECT_EQ(cache.GetImage(L"a"), first);
    EXPECT_FALSE(cache.GetImage(L"A"));

    // A failed reload keeps the entry and its image.
    const LogCapture log;
    EXPECT_FALSE(cache.LoadImage(L"a", folder.wide("missing.png")));
    EXPECT_EQ(cache.GetImage(L"a"), first);
    EXPECT_EQ(first->GetWidth(), 4);

    // A failed first load leaves no entry.
    EXPECT_FALSE(cache.LoadImage(L"b", folder.wide("missing.png")));
    EXPECT_FALSE(cache.GetImage(L"b"));
    EXPECT_FALSE(cache.LoadGeoImage(L"b", nullptr));
    EXPECT_FALSE(cache.GetImage(L"b"));
    // The two missing files log one error each; the null record is turned down before the engine
    // is asked.
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST_F(ImageMgr, RawImagesAreNormalised) {
    ZKSmartZkg::SZKLGZkgGeoImage raw;
    raw.width = 3;
    raw.height = 2;
    raw.pixels.assign(3 * 2 * 4, 255);
    CZKUNImage* image = cache.LoadGeoImage(L"raw", &raw);
    ASSERT_TRUE(image);
    // 3 lies midway between 2 and 4, and the larger wins; 2 is kept.
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 2);
}

TEST_F(ImageMgr, RemoveAndClear) {
    ASSERT_TRUE(cache.LoadImage(L"a", folder.wide("a.png")));
    ASSERT_TRUE(cache.LoadImage(L"A", folder.wide("a.png")));
    cache.RemoveImage(L"a");
    // Removing an unknown name does nothing.
    cache.RemoveImage(L"unknown");
    EXPECT_FALSE(cache.GetImage(L"a"));
    EXPECT_TRUE(cache.GetImage(L"A"));
    cache.Clear();
    EXPECT_FALSE(cache.GetImage(L"A"));
}
