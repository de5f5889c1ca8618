/*
 * Validates requests for textures, structured buffers and render targets and passes the accepted
 * ones to the render backend, down to the compute dispatch. The texture and buffer creation calls
 * check their arguments, record the description in the object, then hand the object itself to the
 * backend. A render target only holds references in numbered slots, and enabling one puts its
 * address in a single pointer shared by the whole process. Material::renderCompute() reads that
 * pointer, so enableCompute() must have been called on a target first.
 */
#include "platform/engine/Textures.h"

#include <cstring>

#include "platform/engine/Materials.h"
#include "platform/engine/detail/RenderBackend.h"

namespace Unigine {

namespace {

// Returned by reference so that callers can assign it. The pointer does not own its target, which
// is why ~TextureRender() has to clear it.
TextureRender*& enabledTarget() {
    static TextureRender* target = nullptr;
    return target;
}

// Inclusive limit for each side: 16384 is accepted, 16385 refused.
constexpr int MAX_TEXTURE_SIZE = 16384;

}  // namespace

Ptr<Texture> Texture::create() {
    return Ptr<Texture>::adopt(new Texture);
}

Texture::~Texture() {
    detail::releaseGLTexture(glName_);
}

int Texture::create2D(int width, int height, int format, int flags) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIZE || height > MAX_TEXTURE_SIZE) {
        Log::error("Texture::create2D(): bad size %dx%d", width, height);
        return 0;
    }
    if (format != FORMAT_RGBA8 && format != FORMAT_RGBA32F && format != FORMAT_D24S8) {
        Log::error("Texture::create2D(): unknown format %d", format);
        return 0;
    }
    // The old texture goes only after every check has passed, so a refused call leaves it as it
    // was. Zeroing the name keeps the destructor from releasing the same name again if the backend
    // then fails.
    detail::releaseGLTexture(glName_);
    glName_ = 0;
    width_ = width;
    height_ = height;
    format_ = format;
    flags_ = flags;
    return detail::renderBackend().createTexture(*this) ? 1 : 0;
}

int Texture::getImage(const Ptr<Image>& image) const {
    // create2D() stores only positive widths, so a width of 0 means that no call has got past its
    // checks.
    if (!image || width_ == 0) {
        Log::error("Texture::getImage(): no image or an empty texture");
        return 0;
    }
    if (format_ == FORMAT_D24S8) {
        Log::error("Texture::getImage(): depth textures are not read back");
        return 0;
    }
    return detail::renderBackend().readTexture(*this, *image) ? 1 : 0;
}

Ptr<StructuredBuffer> StructuredBuffer::create() {
    return Ptr<StructuredBuffer>::adopt(new StructuredBuffer);
}

StructuredBuffer::~StructuredBuffer() {
    detail::releaseGLBuffer(glName_);
}

int StructuredBuffer::create(int, const void* data, int elementSize, int count) {
    // The order of the tests matters: a non-positive element size is refused before it can become
    // the divisor. Dividing the 2^28 byte limit instead of multiplying the sizes avoids overflow;
    // 16-byte elements may number up to 16777216. Null data is accepted only with a count of 0.
    if (elementSize <= 0 || count < 0 || (count > 0 && !data) ||
        size_t(count) > (size_t(1) << 28) / size_t(elementSize)) {
        Log::error("StructuredBuffer::create(): bad buffer of %d elements of %d bytes", count, elementSize);
        return 0;
    }
    elementSize_ = elementSize;
    count_ = count;
    return detail::renderBackend().createBuffer(*this, data) ? 1 : 0;
}

Ptr<TextureRender> TextureRender::create() {
    return Ptr<TextureRender>::adopt(new TextureRender);
}

TextureRender::~TextureRender() {
    if (enabledTarget() == this) enabledTarget() = nullptr;
}

TextureRender* TextureRender::getEnabled() {
    return enabledTarget();
}

int TextureRender::create2D(int width, int height, int flags) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIZE || height > MAX_TEXTURE_SIZE) {
        Log::error("TextureRender::create2D(): bad size %dx%d", width, height);
        return 0;
    }
    width_ = width;
    height_ = height;
    flags_ = flags;
    return 1;
}

bool TextureRender::checkSlot(int slot, const char* what) const {
    if (slot >= 0 && slot < MAX_SLOTS) return true;
    Log::error("TextureRender::%s(): bad slot %d", what, slot);
    return false;
}

// A negative slot empties the whole array, and a slot of MAX_SLOTS or more matches nothing and
// passes silently.
template <class T>
static void unbind(T (&slots)[TextureRender::MAX_SLOTS], int slot) {
    for (int i = 0; i < TextureRender::MAX_SLOTS; ++i)
        if (slot < 0 || slot == i) slots[i] = T();
}

void TextureRender::setColorTexture(int slot, const Ptr<Texture>& texture) {
    if (checkSlot(slot, "setColorTexture")) colors_[slot] = texture;
}

void TextureRender::unbindColorTexture(int slot) {
    unbind(colors_, slot);
}

void TextureRender::setUnorderedAccessTexture(int slot, const Ptr<Texture>& texture, int) {
    if (checkSlot(slot, "setUnorderedAccessTexture")) unordered_[slot] = texture;
}

void TextureRender::unbindUnorderedAccessTexture(int slot) {
    unbind(unordered_, slot);
}

void TextureRender::setStructuredBuffer(int slot, const Ptr<StructuredBuffer>& buffer) {
    if (checkSlot(slot, "setStructuredBuffer")) buffers_[slot] = buffer;
}

void TextureRender::unbindStructuredBuffer(int slot) {
    unbind(buffers_, slot);
}

Ptr<Texture> TextureRender::getColorTexture(int slot) const {
    // A bad slot gives an empty pointer without a log entry, unlike in the setters.
    return slot >= 0 && slot < MAX_SLOTS ? colors_[slot] : Ptr<Texture>();
}

Ptr<Texture> TextureRender::getUnorderedAccessTexture(int slot) const {
    return slot >= 0 && slot < MAX_SLOTS ? unordered_[slot] : Ptr<Texture>();
}

Ptr<StructuredBuffer> TextureRender::getStructuredBuffer(int slot) const {
    return slot >= 0 && slot < MAX_SLOTS ? buffers_[slot] : Ptr<StructuredBuffer>();
}

void TextureRender::enable() {
    // Replaces whichever target was enabled before, and disable() does not bring that one back.
    enabledTarget() = this;
    compute_ = false;
}

void TextureRender::enableCompute(int compute) {
    enabledTarget() = this;
    // A zero argument still makes this the enabled target, but renderCompute() will refuse it.
    compute_ = compute != 0;
}

void TextureRender::disable() {
    // Another target that was enabled later stays enabled.
    if (enabledTarget() == this) enabledTarget() = nullptr;
    compute_ = false;
}

int TextureRender::isEnabled() const {
    return enabledTarget() == this ? 1 : 0;
}

int Material::renderCompute(int groupsX, int groupsY, int groupsZ) const {
    TextureRender* target = TextureRender::getEnabled();
    if (!target || !target->isComputeEnabled()) {
        Log::error("Material::renderCompute(): no render target enabled for compute");
        return 0;
    }
    // Zero counts pass this check and reach the backend.
    if (groupsX < 0 || groupsY < 0 || groupsZ < 0) {
        Log::error("Material::renderCompute(): bad group counts %d %d %d", groupsX, groupsY, groupsZ);
        return 0;
    }
    return detail::renderBackend().dispatch(*this, *target, groupsX, groupsY, groupsZ) ? 1 : 0;
}

}  // namespace Unigine
