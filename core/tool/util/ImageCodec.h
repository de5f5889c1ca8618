#pragma once

#include <string>
#include <vector>

#include "core/tool/util/SZKTLRgbaImage.h"

// Image codecs of the tools library (stb_image and stb_image_write).
namespace ZKSmartTool {

// The extension of the last path component from its last ".", dot included; "" without one.
std::string GetImageExtName(const std::string& path);

// Any image stb_image reads, or a DDS file, forced to four channels; empty when it
// cannot be read.
SZKTLRgbaImage LoadImageRgba(const std::string& path);

// PNG when a pixel has alpha below 255 (format "png"), else JPEG of quality 75
// (format "jpg"). The block is allocated with malloc; the caller frees it.
bool EncodeImageToMemory(const SZKTLRgbaImage& image, std::wstring& format, unsigned char*& bytes, int& length);

// Samples interleaved per pixel with the file's own channel count; empty on failure.
std::vector<unsigned char> DecodeImage8(const unsigned char* bytes, int length, int* width, int* height, int* channels);
std::vector<float> DecodeImageFloat(const unsigned char* bytes, int length, int* width, int* height, int* channels);

}  // namespace ZKSmartTool
