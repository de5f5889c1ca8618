#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/Image.h"

namespace Unigine {

// A 2D texture on the drawing backend. Formats: 3 RGBA8, 23 RGBA32F, 24 D24S8.
// Without OpenGL (null backend) it keeps its size and reads back cleared pixels.
class Texture : public detail::SelfHandle {
public:
    enum { FORMAT_RGBA8 = 3, FORMAT_RGBA32F = 23, FORMAT_D24S8 = 24 };
    // Other flag bits (0x20, 0x40, 0x80, 0x2000) are kept and have no effect.
    enum { FLAGS_RENDER = 0x08000000, FLAGS_UNORDERED_ACCESS = 0x04000000 };

    static Ptr<Texture> create();
    ~Texture();

    // 0 (logged) for a bad size or format.
    int create2D(int width, int height, int format, int flags = 0);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getFormat() const { return format_; }
    int getFlags() const { return flags_; }
    // Reads the pixels back: RGBA8 into image format 3, RGBA32F into 15; row 0 on top.
    int getImage(const Ptr<Image>& image) const;
    // 0 on the null backend.
    int getGLTextureID() const { return int(glName_); }

    unsigned getGLName() const { return glName_; }
    void setGLName(unsigned name) { glName_ = name; }

private:
    Texture() = default;
    int width_ = 0, height_ = 0, format_ = 0, flags_ = 0;
    unsigned glName_ = 0;
};

// Elements for a compute pass (a shader storage buffer).
class StructuredBuffer : public detail::SelfHandle {
public:
    static Ptr<StructuredBuffer> create();
    ~StructuredBuffer();

    // Copies count elements of elementSize bytes to the renderer, into the
    // storage it already has when the size is unchanged; 0 (logged) for bad sizes.
    int create(int flags, const void* data, int elementSize, int count);
    int getElementSize() const { return elementSize_; }
    int getNumElements() const { return count_; }

    unsigned getGLName() const { return glName_; }
    void setGLName(unsigned name) { glName_ = name; }

private:
    StructuredBuffer() = default;
    int elementSize_ = 0, count_ = 0;
    unsigned glName_ = 0;
};

// A render target: colour textures, unordered-access textures and structured
// buffers by slot, with its own depth. While enabled (for drawing or compute) it
// receives Viewport renders and Materials' compute dispatches.
class TextureRender : public detail::SelfHandle {
public:
    enum { MAX_SLOTS = 8 };

    static Ptr<TextureRender> create();
    ~TextureRender();
    // The enabled target, or null.
    static TextureRender* getEnabled();

    int create2D(int width, int height, int flags = 0);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    void setColorTexture(int slot, const Ptr<Texture>& texture);
    // -1 unbinds every slot.
    void unbindColorTexture(int slot = -1);
    void setUnorderedAccessTexture(int slot, const Ptr<Texture>& texture, int slice = 0);
    void unbindUnorderedAccessTexture(int slot = -1);
    void setStructuredBuffer(int slot, const Ptr<StructuredBuffer>& buffer);
    void unbindStructuredBuffer(int slot = -1);
    Ptr<Texture> getColorTexture(int slot) const;
    Ptr<Texture> getUnorderedAccessTexture(int slot) const;
    Ptr<StructuredBuffer> getStructuredBuffer(int slot) const;

    void enable();
    void enableCompute(int compute = 1);
    void disable();
    int isEnabled() const;
    int isComputeEnabled() const { return isEnabled() && compute_ ? 1 : 0; }

private:
    TextureRender() = default;
    bool checkSlot(int slot, const char* what) const;

    int width_ = 0, height_ = 0, flags_ = 0;
    bool compute_ = false;
    Ptr<Texture> colors_[MAX_SLOTS];
    Ptr<Texture> unordered_[MAX_SLOTS];
    Ptr<StructuredBuffer> buffers_[MAX_SLOTS];
};

}  // namespace Unigine
