/*
 * Answers read-backs with newly created images of the right size and format; renderFrame() only
 * keeps the view's size for a later readFrame().
 */
#include "platform/engine/render/null/NullBackend.h"

namespace Unigine {
namespace detail {

bool NullBackend::renderImage(const RenderView& view, Image& image) {
    return image.create2D(view.width, view.height, Image::FORMAT_RGBA8) != 0;
}

bool NullBackend::renderFrame(const RenderView& view) {
    frameWidth_ = view.width;
    frameHeight_ = view.height;
    return true;
}

bool NullBackend::readFrame(Image& image) {
    // Width 0 means that renderFrame() has not run yet, or that its view had no width.
    if (frameWidth_ == 0) {
        Log::error("App::getFrame(): no frame was drawn");
        return false;
    }
    return image.create2D(frameWidth_, frameHeight_, Image::FORMAT_RGBA8) != 0;
}

bool NullBackend::readTexture(const Texture& texture, Image& image) {
    // Every texture format but RGBA32F is read back as RGBA8.
    const int format =
        texture.getFormat() == Texture::FORMAT_RGBA32F ? Image::FORMAT_RGBA32F : Image::FORMAT_RGBA8;
    return image.create2D(texture.getWidth(), texture.getHeight(), format) != 0;
}

}  // namespace detail
}  // namespace Unigine
