/*
 * Supplies the textures that materials and GUIs sample, uploading pixels only when needed.
 * materialTexture picks between an image set on the material and a file path, and passes on to
 * uploadImage or fileTexture. Image textures are cached by the image's address and refreshed when
 * its change stamp moves, while file textures are cached by path and stay. endDraw closes each
 * draw: it advances the draw counter, drops image textures unused for long and deletes the object
 * textures made for that draw.
 */
#include "platform/engine/render/gl/GlScene.h"

namespace Unigine {
namespace detail {

// Material textures: built-in images, files and images, all kept.
namespace {

// Draws an image texture outlives without being used.
constexpr uint64_t KEPT_IMAGE_DRAWS = 64;

// Counts uploads made by uploadImage, one-texel ones included, over all scenes; file textures are
// not counted.
uint64_t imageUploads = 0;

const uint8_t BUILTIN_WHITE[4] = {255, 255, 255, 255};
const uint8_t BUILTIN_NORMAL[4] = {128, 128, 255, 255};
const uint8_t BUILTIN_RED[4] = {255, 0, 0, 255};

// Built-in images of "core/textures/common/"; null for other paths.
const uint8_t* builtinTexel(const std::string& path) {
    const std::string prefix = "core/textures/common/";
    if (path.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::string name = path.substr(prefix.size());
    if (name == "normal.dds") return BUILTIN_NORMAL;
    if (name == "red.dds") return BUILTIN_RED;
    return BUILTIN_WHITE;
}

GLuint uploadTexels(GLenum internalFormat, GLenum type, int width, int height, const void* texels) {
    const GLuint texture = createGlTexture(internalFormat, width, height);
    // Rows are tightly packed. With an alignment of 8 left set, a row of 3 RGBA8 texels (12 bytes)
    // would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, type, texels);
    // Replaces the clamping set by createGlTexture, which has left the texture bound on the
    // scratch unit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

}  // namespace

GlTexture GlScene::uploadImage(const Image& image) {
    const uint64_t stamp = image.getChangeStamp();
    // Makes an empty entry for an image not seen before. Being a reference into the map, it lets
    // the changes below go straight into the cache.
    ImageTexture& kept = imageTextures_[&image];
    // Marked before the early return, so an unchanged image in regular use isn't evicted.
    kept.lastDraw = draws_;
    if (kept.stamp == stamp) return kept.bound;
    // Stored before the upload is tried, so an image that can't be used is not tried again until
    // it changes.
    kept.stamp = stamp;
    if (!image.isLoaded() || image.isCube()) {
        releaseImageTexture(kept);
        return kept.bound;
    }
    const Image* texels = &image;
    Ptr<Image> converted;
    const int format = image.getFormat();
    // Relies on the float formats lying together in the enum, from R16F to RGBA32F. Whatever the
    // channel count, floats go up as RGBA32F and the rest as RGBA8.
    const bool floats = format >= Image::FORMAT_R16F && format <= Image::FORMAT_RGBA32F;
    const int uploaded = floats ? Image::FORMAT_RGBA32F : Image::FORMAT_RGBA8;
    const GLenum internalFormat = floats ? GL_RGBA32F : GL_RGBA8;
    const GLenum type = floats ? GL_FLOAT : GL_UNSIGNED_BYTE;
    // One value everywhere, not yet written out (a table as made or filled):
    // the texture is that one texel, and the image's pixels stay unwritten.
    // Making a texture of the image's size would cost as much as writing it.
    uint8_t texel[16];
    // The 16 bytes hold the larger case, four 32-bit floats. Images that need converting skip this
    // path even when uniform.
    if (format == uploaded && image.getUniformTexel(texel)) {
        if (!kept.bound.oneTexel || kept.internalFormat != internalFormat) {
            releaseImageTexture(kept);
            kept.bound.name = uploadTexels(internalFormat, type, 1, 1, texel);
        } else {
            bindForChange(kept.bound.name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, type, texel);
        }
        // Width and height are the image's, not the texture's: a uniform 1024 by 512 image gives a
        // 1 by 1 texture with 1024 and 512 beside it.
        kept.bound = {kept.bound.name, true, image.getWidth(), image.getHeight()};
        kept.internalFormat = internalFormat;
        ++imageUploads;
        return kept.bound;
    }
    if (format != uploaded) {
        // Converts a clone, leaving the caller's image in its format. converted must outlive the
        // upload, since texels points into it.
        converted = image.clone();
        if (!converted->convertToFormat(uploaded)) {
            releaseImageTexture(kept);
            return kept.bound;
        }
        texels = converted.get();
    }
    const int width = texels->getWidth(), height = texels->getHeight();
    // Same size and format: the texels are replaced in place and the texture name stays. Otherwise
    // a new texture is needed, as the storage is fixed once made.
    if (kept.bound.name && !kept.bound.oneTexel && kept.bound.width == width && kept.bound.height == height &&
        kept.internalFormat == internalFormat) {
        bindForChange(kept.bound.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, type, texels->getPixels());
    } else {
        releaseImageTexture(kept);
        kept.bound = {uploadTexels(internalFormat, type, width, height, texels->getPixels()), false, width,
                      height};
        kept.internalFormat = internalFormat;
    }
    ++imageUploads;
    return kept.bound;
}

// Also clears the name, so releasing an entry twice does no harm and the next upload starts
// afresh.
void GlScene::releaseImageTexture(ImageTexture& kept) {
    if (kept.bound.name) glDeleteTextures(1, &kept.bound.name);
    kept.bound = GlTexture();
}

void GlScene::evictImageTextures() {
    for (auto at = imageTextures_.begin(); at != imageTextures_.end();) {
        // An image last used in draw 10 is dropped when draws_ reaches 74. lastDraw never exceeds
        // draws_, so the unsigned difference can't wrap.
        if (draws_ - at->second.lastDraw < KEPT_IMAGE_DRAWS) {
            ++at;
            continue;
        }
        releaseImageTexture(at->second);
        // erase returns the next entry; advancing the erased iterator would be invalid.
        at = imageTextures_.erase(at);
    }
}

// An image set on the material wins over its file path. An unknown name gives an empty GlTexture,
// as does a file-only texture when imageOnly is set. For files only the name is filled in.
GlTexture GlScene::materialTexture(const Material& material, const char* name, bool imageOnly) {
    const int num = material.findTexture(name);
    if (num < 0) return GlTexture();
    if (const Ptr<Image> image = material.getTextureImage(num)) return uploadImage(*image);
    if (imageOnly) return GlTexture();
    GlTexture file;
    file.name = fileTexture(material.getTextureFilePath(num));
    return file;
}

GLuint GlScene::fileTexture(const std::string& path) {
    auto found = fileTextures_.find(path);
    if (found != fileTextures_.end()) return found->second;
    GLuint texture = 0;
    if (const uint8_t* texel = builtinTexel(path)) {
        texture = uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, 1, 1, texel);
    } else {
        Ptr<Image> image = Image::create(path.c_str());
        if (image->isLoaded() && image->convertToFormat(Image::FORMAT_RGBA8))
            texture = uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, image->getWidth(), image->getHeight(),
                                   image->getPixels());
        else
            Log::warning("Render: can't read texture \"%s\"", path.c_str());
        // An unreadable file becomes white and is cached like any other, so the warning comes once
        // per path and the file isn't tried again.
        if (!texture) texture = uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, 1, 1, BUILTIN_WHITE);
    }
    fileTextures_[path] = texture;
    return texture;
}

uint64_t glImageUploads() {
    return imageUploads;
}

// Call once per draw, after the last use of the object textures. The counter moves before
// eviction, so ages are measured from the draw about to start.
void GlScene::endDraw() {
    ++draws_;
    evictImageTextures();
    for (auto& [object, texture] : objectTextures_) glDeleteTextures(1, &texture);
    objectTextures_.clear();
}

}  // namespace detail
}  // namespace Unigine
