#pragma once

#include <memory>
#include <string>

#include "core/tool/util/SZKTLRgbaImage.h"

namespace ZKSmartZkg {
struct SZKLGZkgGeoImage;
struct SZKLGZkgGeoImageStream;
}  // namespace ZKSmartZkg

namespace ZKSmartTool {

// 8-bit RGBA image passed between image files, native-model image records and encoders.
class CZKTLComImage
{
public:
    CZKTLComImage();
    CZKTLComImage(const CZKTLComImage&) = delete;
    CZKTLComImage& operator=(const CZKTLComImage&) = delete;
    ~CZKTLComImage();

    bool IsValid() const;
    bool LoadFile(const std::wstring& path);
    bool LoadByZkgGeoImage(const ZKSmartZkg::SZKLGZkgGeoImage& image);
    // Decodes a stream whose format is exactly "png" or "jpg".
    bool LoadByZkgGeoImageStream(const ZKSmartZkg::SZKLGZkgGeoImageStream& stream);
    // Writes PNG for ".png" and JPEG for ".jpg" (exactly), replacing an existing file.
    bool SaveFile(const std::wstring& path);
    // Resamples each size to the nearest power of two (ties go up).
    bool NormlizePowerTwo();
    // Scales down, keeping the aspect ratio, to fit within the given size.
    void LimitImageSize(unsigned maxWidth, unsigned maxHeight);
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    bool GetZkgGeoImage(ZKSmartZkg::SZKLGZkgGeoImage& image) const;
    // PNG when any pixel has alpha below 255, else JPEG.
    bool GetZkgGeoImageStream(ZKSmartZkg::SZKLGZkgGeoImageStream& stream) const;
    unsigned char* GetData();
    unsigned GetDataSize() const;
    // True when the file starts with a JPEG start-of-image marker.
    static bool IsJpgFile(const std::wstring& path);
    bool CheckHaveAlph() const;

    // The pixel record, replaced as a whole.
    const SZKTLRgbaImage& GetRgbaImage() const { return *image_; }
    void SetRgbaImage(SZKTLRgbaImage image);

private:
    void ScaleImage(std::int32_t width, std::int32_t height);

    std::unique_ptr<SZKTLRgbaImage> image_;
};

}  // namespace ZKSmartTool
