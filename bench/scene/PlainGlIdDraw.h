#pragma once

// The peer of the screen pick: the same triangles drawn by plain OpenGL in a
// context of its own on the surfaceless EGL display, one call with a minimal
// shader writing each triangle's id as R + 256 G + 65536 B, then the read-back
// of the whole view as the engine's image render does.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct IdTriangles {
    std::vector<float> vertices;  // x, y, z, id per vertex
    std::vector<std::uint32_t> indices;
};

class PlainGlIdDraw {
public:
    // On the surfaceless EGL display, as the engine; empty error on success.
    PlainGlIdDraw(const IdTriangles& triangles, int width, int height, const float clip[16]);
    ~PlainGlIdDraw();
    PlainGlIdDraw(const PlainGlIdDraw&) = delete;
    PlainGlIdDraw& operator=(const PlainGlIdDraw&) = delete;

    const std::string& error() const { return error_; }
    // Draws and reads back the view; the id at pixel (x, y) counted from the top.
    std::int32_t pick(int x, int y);

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    int width_, height_;
    unsigned program_ = 0, array_ = 0, buffers_[2] = {0, 0}, framebuffer_ = 0, renderbuffers_[2] = {0, 0};
    int indexCount_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::string error_;
};

}  // namespace bench
