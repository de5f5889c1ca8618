/*
 * Lets calls to the render backend succeed without a graphics device: texture, buffer, dispatch
 * and screen material calls report success and ignore their arguments, while image results are
 * created at the size asked for.
 */
#pragma once

#include "platform/engine/detail/RenderBackend.h"

namespace Unigine {
namespace detail {

// Draws nothing: renders and read-backs give cleared pixels of the asked size.
class NullBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    bool renderImage(const RenderView& view, Image& image) override;
    bool renderTexture(const RenderView&, Texture&, SceneTargets*) override { return true; }
    bool renderFrame(const RenderView& view) override;
    bool readFrame(Image& image) override;
    bool createTexture(Texture&) override { return true; }
    bool readTexture(const Texture& texture, Image& image) override;
    bool createBuffer(StructuredBuffer&, const void*) override { return true; }
    bool dispatch(const Material&, const TextureRender&, int, int, int) override { return true; }
    bool renderScreenMaterial(const Material&, TextureRender*) override { return true; }

private:
    // Size of the last view given to renderFrame(); 0 until then, which makes readFrame() fail.
    int frameWidth_ = 0, frameHeight_ = 0;
};

}  // namespace detail
}  // namespace Unigine
