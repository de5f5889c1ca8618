/*
 * Draws views, screen materials and compute passes with OpenGL and delivers the pixels to images,
 * textures or the host's framebuffer. A single backend, made by glBackend or adoptGlHostContext,
 * holds the context, the scene renderer, a cache of render targets and the app's frame. Rendering
 * calls make the context current before they touch GL. When a host context is adopted or dropped,
 * the backend's GL objects go first, while their own context can still be made current.
 * renderFrame fills the frame that readFrame and screen materials without a target use afterwards.
 */
#include "platform/engine/render/gl/GlBackend.h"

#include <map>
#include <memory>
#include <tuple>

#include "platform/engine/App.h"
#include "platform/engine/Render.h"
#include "platform/engine/render/gl/GlContext.h"
#include "platform/engine/render/gl/GlPresent.h"
#include "platform/engine/render/gl/GlScene.h"

namespace Unigine {
namespace detail {

namespace {

// Sizes the image for a read-back that overwrites every pixel, keeping its storage when it fits.
bool sizeForReadBack(Image& image, int width, int height, int format) {
    if (image.isLoaded() && !image.isCube() && image.getWidth() == width && image.getHeight() == height &&
        image.getFormat() == format)
        return true;
    return image.create2D(width, height, format) != 0;
}

// Formats other than the two named here fall back to RGBA8 without a message.
GLenum glFormatOf(int format) {
    switch (format) {
        case Texture::FORMAT_RGBA32F:
            return GL_RGBA32F;
        case Texture::FORMAT_D24S8:
            return GL_DEPTH24_STENCIL8;
        default:
            return GL_RGBA8;
    }
}

class GlBackend : public RenderBackend {
public:
    // Makes the engine's own context. A host's context comes in through context().adopt instead,
    // without a call to start.
    bool start(std::string& reason) { return context_.createSurfaceless(reason); }
    GlContext& context() { return context_; }

    // GL names live in one context: what the backend made goes before it changes context.
    void releaseResources() {
        // The same numbers can name other objects in another context, so nothing is deleted unless
        // this one can be made current.
        if (!context_.hasContext() || !context_.makeCurrent()) return;
        // The old scene is destroyed here, while the context is current, and with it goes what it
        // remembered of the targets released below.
        scene_ = std::make_unique<GlScene>();
        for (auto& [size, targets] : targets_) targets.release();
        targets_.clear();
        if (frame_.framebuffer) frame_.release();
    }

    const char* name() const override { return "opengl"; }

    bool renderImage(const RenderView& view, Image& image) override {
        if (!context_.makeCurrent()) return false;
        // An HDR view is drawn in half floats, but readColor fetches unsigned bytes: the image is
        // RGBA8 either way, with colours clamped to the range 0 to 1.
        GlTargets& targets = targetsOf(view.width, view.height, view.hdr ? GL_RGBA16F : GL_RGBA8);
        scene_->draw(view, targets);
        return readColor(targets.framebuffer, targets.width, targets.height, image);
    }

    // Takes one of two ways: overlayOnly draws the visualizer and the GUI onto color and leaves
    // kept alone, while a full view is drawn into cached targets and its colour then copied.
    bool renderTexture(const RenderView& view, Texture& color, SceneTargets* kept) override {
        if (!context_.makeCurrent() || !color.getGLName()) return false;
        if (view.overlayOnly) {
            const GLuint framebuffer = framebufferFor(color.getGLName());
            glViewport(0, 0, color.getWidth(), color.getHeight());
            scene_->drawVisualizer(view);
            if (view.gui) scene_->drawGui(*Gui::get(), color.getWidth(), color.getHeight());
            scene_->endDraw();
            glDeleteFramebuffers(1, &framebuffer);
            return true;
        }
        // The texture's format comes before the view's. A float texture gets float targets even
        // without HDR, while an RGBA8 texture under an HDR view is drawn in half floats and
        // reduced by the copy.
        const GLenum format = color.getFormat() == Texture::FORMAT_RGBA32F ? GL_RGBA32F
                              : view.hdr                                   ? GL_RGBA16F
                                                                           : GL_RGBA8;
        // Sized by the texture and not by the view, so that copyInto moves pixel to pixel.
        GlTargets& targets = targetsOf(color.getWidth(), color.getHeight(), format);
        scene_->draw(view, targets);
        copyInto(targets.color, color);
        // These must be copies: the cached targets are drawn over by the next view of the same
        // size and format.
        if (kept) {
            // A float target's colour stays float: board depths and ids must survive the copy.
            const int colorFormat = format == GL_RGBA32F ? Texture::FORMAT_RGBA32F : Texture::FORMAT_RGBA8;
            kept->color = copyOf(targets.color, targets.width, targets.height, colorFormat);
            kept->normal = copyOf(targets.normal, targets.width, targets.height, Texture::FORMAT_RGBA8);
        }
        return true;
    }

    bool renderFrame(const RenderView& view) override {
        if (!context_.makeCurrent()) return false;
        // Taken before sizeFrame and draw, which work with framebuffers of their own, and needed
        // again only for the final presentToHost.
        const GLint output = hostOutputFramebuffer(context_);
        sizeFrame(view.width, view.height);
        scene_->draw(view, frame_);
        scene_->presentToHost(frame_, output);
        return true;
    }

    bool readFrame(Image& image) override {
        // Nothing is drawn here: the pixels are those that the last renderFrame, or a screen
        // material drawn over the frame, left behind.
        if (!frame_.framebuffer) {
            Log::error("App::getFrame(): no frame was drawn");
            return false;
        }
        return context_.makeCurrent() && readColor(frame_.framebuffer, frame_.width, frame_.height, image);
    }

    bool createTexture(Texture& texture) override {
        if (!context_.makeCurrent()) return false;
        const GLuint name =
            createGlTexture(glFormatOf(texture.getFormat()), texture.getWidth(), texture.getHeight());
        // A depth-stencil texture can't be cleared with colour data, so the clear is left to the
        // colour formats, which start at zero in all four channels.
        if (texture.getFormat() != Texture::FORMAT_D24S8) {
            const float zero[4] = {0, 0, 0, 0};
            glClearTexImage(name, 0, GL_RGBA, GL_FLOAT, zero);
        }
        texture.setGLName(name);
        return true;
    }

    bool readTexture(const Texture& texture, Image& image) override {
        if (!context_.makeCurrent() || !texture.getGLName()) return false;
        const bool floats = texture.getFormat() == Texture::FORMAT_RGBA32F;
        if (!sizeForReadBack(image, texture.getWidth(), texture.getHeight(),
                             floats ? Image::FORMAT_RGBA32F : Image::FORMAT_RGBA8))
            return false;
        // Image writes of an earlier compute pass must have landed before glGetTexImage reads the
        // texture; this barrier bit covers such transfers.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
        glBindTexture(GL_TEXTURE_2D, texture.getGLName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, image.getPixels());
        return true;
    }

    // The first call makes the GL name and later calls refill the buffer under the same name, so a
    // name fetched earlier stays valid.
    bool createBuffer(StructuredBuffer& buffer, const void* data) override {
        if (!context_.makeCurrent()) return false;
        GLuint name = buffer.getGLName();
        if (!name) {
            glGenBuffers(1, &name);
            buffer.setGLName(name);
        }
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, name);
        // An empty buffer still gets storage so that binding it is valid.
        const GLsizeiptr bytes = GLsizeiptr(buffer.getNumElements()) * buffer.getElementSize();
        const uint8_t empty[16] = {};
        const GLsizeiptr stored = bytes > 0 ? bytes : GLsizeiptr(sizeof(empty));
        const void* from = bytes > 0 ? data : empty;
        // The size of the storage that GL holds now; it stays 0 for a buffer that was just made.
        GLint64 held = 0;
        glGetBufferParameteri64v(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &held);
        // Storage of the right size is refilled in place, any other is allocated anew. Ten
        // elements of 16 bytes make 160 bytes: ten more reuse them, while twelve need 192 and a
        // new allocation. An empty buffer counts as 16 bytes.
        if (held == stored)
            glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, stored, from);
        else
            glBufferData(GL_SHADER_STORAGE_BUFFER, stored, from, GL_DYNAMIC_DRAW);
        return true;
    }

    // Only compute_select is supported. The checks on material, output and buffer come before any
    // GL call, so a refused dispatch leaves the output as it was.
    bool dispatch(const Material& material, const TextureRender& target, int x, int y, int z) override {
        if (std::string(baseOf(material).getName()) != "compute_select") {
            Log::error("Material::renderCompute(): \"%s\" is not a compute material", material.getName());
            return false;
        }
        const Ptr<Texture> output = target.getUnorderedAccessTexture(0);
        const Ptr<StructuredBuffer> elements = target.getStructuredBuffer(1);
        if (!output || output->getFormat() != Texture::FORMAT_RGBA8 || !elements ||
            elements->getElementSize() != 16) {
            Log::error("Material::renderCompute(): needs an RGBA8 output 0 and buffer 1 of 16-byte elements");
            return false;
        }
        if (!context_.makeCurrent()) return false;
        // The output holds exactly what this pass selects.
        const uint8_t zero[4] = {0, 0, 0, 0};
        glClearTexImage(output->getGLName(), 0, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        // No groups means that nothing is selected. The clear above already gives that result, so
        // it has to stay ahead of this return.
        if (x == 0 || y == 0 || z == 0) return true;
        GlProgram& p = scene_->program("compute_select");
        p.use();
        glUniform1i(p.uniform("u_count"), elements->getNumElements());
        const Math::mat4 modelview = rowsMatrix(material, "mode_view_transform");
        const Math::mat4 projection = rowsMatrix(material, "projection_transform");
        glUniformMatrix4fv(p.uniform("u_modelview"), 1, GL_FALSE, modelview.get());
        glUniformMatrix4fv(p.uniform("u_projection"), 1, GL_FALSE, projection.get());
        // The rows on units 1 to 3 and the visibility on 5, as in the mesh programs.
        GLint oneTexelUnits = 0;
        // Binds one of the material's textures to a unit and tells whether there is one. A
        // one-texel texture also sets the bit of its unit in oneTexelUnits: units 1 and 5 together
        // give 2 + 32 = 34.
        const auto bindTable = [&](int unit, const char* name) {
            const GlTexture texture = scene_->materialTexture(material, name, true);
            if (texture.oneTexel) oneTexelUnits |= GLint(1) << unit;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, texture.name);
            return texture.name != 0;
        };
        const char* rows[3] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2"};
        bool hasRows = true;
        // The call stands left of the && so that it runs for each row even after one was missing.
        // u_hasPatchRows is true only when all three are there.
        for (int r = 0; r < 3; ++r) hasRows = bindTable(1 + r, rows[r]) && hasRows;
        const bool hasVisible = bindTable(5, "patch_visible");
        glUniform1i(p.uniform("u_hasPatchRows"), hasRows);
        glUniform1i(p.uniform("u_hasPatchVisible"), hasVisible);
        glUniform1i(p.uniform("u_oneTexel"), oneTexelUnits);
        // Image unit 0 and storage binding 1 repeat the slot numbers under which the target handed
        // over its output and its elements.
        glBindImageTexture(0, output->getGLName(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, elements->getGLName());
        glDispatchCompute(GLuint(x), GLuint(y), GLuint(z));
        // Later commands don't wait for a shader's image writes by themselves. The bits name the
        // uses that may follow: read-back or update, access as an image, sampling, and drawing or
        // blitting through a framebuffer.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT |
                        GL_TEXTURE_FETCH_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
        scene_->endDraw();
        return true;
    }

    // The inputs are not parameters: they are the textures on units 0 and 1 of RenderState, which
    // must be set before the call. An empty unit is passed on as name 0.
    bool renderScreenMaterial(const Material& material, TextureRender* target) override {
        if (!context_.makeCurrent()) return false;
        const std::string name = baseOf(material).getName();
        const GLuint from = glNameOf(RenderState::getTexture(0)),
                     second = glNameOf(RenderState::getTexture(1));
        // Handled ahead of the general case because it fills two outputs, where the other screen
        // materials fill one.
        if (name == "post_stereo_separate") return separateEyes(target, from, second);
        // A target without colour texture 0 counts as no target, and the material is then drawn
        // over the app's frame.
        if (target && target->getColorTexture(0)) {
            const Texture& color = *target->getColorTexture(0);
            return scene_->drawScreenMaterial(name, color.getGLName(), color.getWidth(), color.getHeight(),
                                              from, scene_->lastTargets(), second);
        }
        // Without a target the material draws over the app's frame (made at the app's size if none was).
        if (!frame_.framebuffer) sizeFrame(App::get()->getWidth(), App::get()->getHeight());
        return scene_->drawScreenMaterial(name, frame_.color, frame_.width, frame_.height, from, frame_,
                                          second);
    }

private:
    static GLuint glNameOf(const Ptr<Texture>& texture) { return texture ? texture->getGLName() : 0; }

    // With the size unchanged the frame keeps its storage and its picture. Otherwise it is made
    // anew, and the old picture is lost.
    void sizeFrame(int width, int height) {
        if (frame_.framebuffer && frame_.width == width && frame_.height == height) return;
        if (frame_.framebuffer) frame_.release();
        // The frame may be what the scene remembers as its last targets, so the scene has to let
        // go of it before it is remade.
        scene_->forgetTargets();
        frame_.create(width, height, GL_RGBA8);
    }

    // post_stereo_separate: the left eye (unit 0) into colour texture 0 of the
    // target, the right eye (unit 1) into colour texture 1.
    bool separateEyes(TextureRender* target, GLuint left, GLuint right) {
        if (!target || !target->getColorTexture(0) || !target->getColorTexture(1) || !left || !right) {
            Log::error(
                "Render: post_stereo_separate needs the eyes on texture units 0 and 1 and a target "
                "with colour textures 0 and 1");
            return false;
        }
        for (int eye = 0; eye < 2; ++eye) {
            const Texture& color = *target->getColorTexture(eye);
            // Each eye is a plain fetch_buffers_post draw at the size of its own output, so the
            // two outputs may differ in size.
            scene_->drawScreenMaterial("fetch_buffers_post", color.getGLName(), color.getWidth(),
                                       color.getHeight(), eye == 0 ? left : right, scene_->lastTargets());
        }
        return true;
    }

    // Finds or makes the targets for one size and colour format. A std::map doesn't move its
    // entries, so the reference holds until a new key meets a full cache: with 8 entries stored,
    // the ninth key releases them all. Callers therefore use it at once and don't store it.
    GlTargets& targetsOf(int width, int height, GLenum format) {
        const auto key = std::make_tuple(width, height, format);
        auto found = targets_.find(key);
        if (found != targets_.end()) return found->second;
        // Views come in few sizes; an odd one more replaces them all.
        if (targets_.size() >= 8) {
            for (auto& [size, targets] : targets_) targets.release();
            targets_.clear();
            // The entries are gone, so what lastTargets would give must not lead to one of them.
            scene_->forgetTargets();
        }
        GlTargets& made = targets_[key];
        if (!made.create(width, height, format))
            Log::error("OpenGL: incomplete framebuffer %dx%d", width, height);
        return made;
    }

    // glReadPixels starts at the bottom, so the first row in the image is the lowest row of the
    // framebuffer. No flip is done here.
    static bool readColor(GLuint framebuffer, int width, int height, Image& image) {
        if (!sizeForReadBack(image, width, height, Image::FORMAT_RGBA8)) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels());
        return true;
    }

    // Copies the area of the destination, one to one, so the source must be at least that large.
    // The blit also converts between colour formats: a half-float 1.5 arrives in an RGBA8 texture
    // as 1. Both framebuffers are temporary wrappers, and deleting them leaves the textures alone.
    static void copyInto(GLuint source, const Texture& texture) {
        const GLuint from = framebufferFor(source);
        const GLuint to = framebufferFor(texture.getGLName());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, texture.getWidth(), texture.getHeight(), 0, 0, texture.getWidth(),
                          texture.getHeight(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(1, &from);
        glDeleteFramebuffers(1, &to);
    }

    // Returns a texture handle even when create2D fails; in that case nothing was copied into it.
    Ptr<Texture> copyOf(GLuint source, int width, int height, int format) {
        Ptr<Texture> texture = Texture::create();
        if (texture->create2D(width, height, format)) copyInto(source, *texture);
        return texture;
    }

    // Declared first and so destroyed last, after the members whose GL objects live in it.
    GlContext context_;
    std::unique_ptr<GlScene> scene_ = std::make_unique<GlScene>();
    // Keyed by width, height and colour format. targetsOf keeps it at 8 entries or fewer.
    std::map<std::tuple<int, int, GLenum>, GlTargets> targets_;
    // The app's frame, kept between calls. A framebuffer of 0 means that there is none yet.
    GlTargets frame_;
};

// The outcome of the one attempt to start. tried without a backend means that it failed, and
// reason then keeps the cause for later callers.
struct Started {
    std::unique_ptr<GlBackend> backend;
    std::string reason;
    bool tried = false;
};

Started& started() {
    // Kept to the end of the process: the GL objects die with the context.
    static Started* state = new Started;
    return *state;
}

// A name lives in the context current when it was made; with none there is none to release.
bool currentForRelease(unsigned name) {
    const Started& state = started();
    // Each test guards the next one, and makeCurrent comes last so that the context is switched
    // only when there is something to release.
    return name && state.backend && state.backend->context().hasContext() &&
           state.backend->context().makeCurrent();
}

}  // namespace

// Only the first call tries to start; later calls return the same backend, or null with the same
// reason. The pointer stays owned by the shared state, so the caller must not delete it.
RenderBackend* glBackend(std::string& reason) {
    Started& state = started();
    if (!state.tried) {
        state.tried = true;
        auto backend = std::make_unique<GlBackend>();
        // A backend that fails to start is dropped at the end of this block, which leaves
        // state.backend null.
        if (backend->start(state.reason)) state.backend = std::move(backend);
    }
    reason = state.reason;
    return state.backend.get();
}

bool adoptGlHostContext(void* display, void* context, void* surface, int) {
    std::string reason;
    Started& state = started();
    // The engine's own context is made only if it draws without the host later.
    if (!state.tried) {
        // Set although start was not called, so that a later glBackend returns this backend
        // instead of replacing it.
        state.tried = true;
        state.backend = std::make_unique<GlBackend>();
    }
    // An earlier start has failed, and a host context doesn't lead to a second attempt.
    if (!state.backend) {
        Log::error("App::initGL(): OpenGL is not available (%s)", state.reason.c_str());
        return false;
    }
    // Has to come before adopt, which changes the context: the names made so far belong to the old
    // one. Targets are made again when the next drawing asks for them.
    state.backend->releaseResources();
    if (!state.backend->context().adopt(display, context, surface, reason)) {
        Log::error("App::initGL(): %s", reason.c_str());
        return false;
    }
    return true;
}

// The same order as on adoption: first the GL objects, while the host's context can still be used,
// then the context itself. The backend object remains for later use.
void releaseGlHostContext() {
    if (!started().backend) return;
    started().backend->releaseResources();
    started().backend->context().dropHost();
}

// A name of 0 is passed over, and so is any name when no context can be made current.
void releaseGLTexture(unsigned name) {
    if (currentForRelease(name)) glDeleteTextures(1, &name);
}

void releaseGLBuffer(unsigned name) {
    if (currentForRelease(name)) glDeleteBuffers(1, &name);
}

}  // namespace detail
}  // namespace Unigine
