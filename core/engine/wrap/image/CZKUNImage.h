#pragma once

// A named texture image for the engine: loaded from a file or a raw RGBA
// record, optionally resampled to power-of-two sizes, copied back out, tested
// for transparency, compressed and saved. Copies share the engine image.
// Failures are reported by the results only.
#include <cstdint>
#include <string>

#include "platform/engine/Image.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartUnigine {

class CZKUNImage {
public:
    explicit CZKUNImage(const std::wstring& name = L"");
    explicit CZKUNImage(const Unigine::Ptr<Unigine::Image>& image);

    bool IsValid() const;
    const std::wstring& GetImageName() const { return name_; }
    Unigine::Ptr<Unigine::Image> GetImagePtr() const { return image_; }
    void SetImage(const Unigine::Ptr<Unigine::Image>& image) { image_ = image; }

    // A failed load keeps the current image. With normalize, sizes that are
    // not powers of two are resampled and the image becomes RGBA.
    bool LoadFile(const std::wstring& path, bool normalize);
    // False for a missing record, a zero size or fewer than width * height * 4 bytes.
    bool LoadGeoImage(const ZKSmartZkg::SZKLGZkgGeoImage* geoImage, bool normalize);
    // RGBA copy under a fresh GUID name; channels the image lacks become 255.
    bool GetGeoImage(ZKSmartZkg::SZKLGZkgGeoImage& geoImage);

    int GetWidth() const;
    int GetHeight() const;
    // Some pixel's alpha is not 255.
    bool IsHaveAlph() const;
    void MakeDXT();
    // Falls back to SaveImagePower when the engine cannot write the image as it is.
    bool SaveImage(const std::wstring& path);
    // Re-encodes to 8 bits per channel: RGB for ".jpg", else RGBA.
    bool SaveImagePower(const std::wstring& path);

protected:
    void Normalize(const ZKSmartZkg::SZKLGZkgGeoImage& src, ZKSmartZkg::SZKLGZkgGeoImage& dst);
    // The nearer power of two, the larger on a tie; powers of two and values
    // up to 0 are kept.
    int NearestPowerOf2(int n) const;
    // RGBA resampling: a 2 x 2 average for an exact half, else an
    // area-weighted box filter whose window wraps around the edges.
    void ScaleImage(const unsigned char* src, int srcW, int srcH, unsigned char* dst, int dstW, int dstH);

private:
    std::wstring name_;
    Unigine::Ptr<Unigine::Image> image_;
};

}  // namespace ZKSmartUnigine
