#include "platform/engine/render/gl/GlScene.h"

namespace Unigine {
namespace detail {

// Material textures: built-in images, files (kept) and images (uploaded per draw).
namespace {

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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, type, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

}  // namespace

GLuint GlScene::uploadImage(const Image& image) {
    auto found = frameTextures_.find(&image);
    if (found != frameTextures_.end()) return found->second;
    GLuint texture = 0;
    if (image.isLoaded() && !image.isCube()) {
        if (image.getFormat() == Image::FORMAT_RGBA8) {
            texture = uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, image.getWidth(), image.getHeight(),
                                   image.getPixels());
        } else {
            Ptr<Image> copy = image.clone();
            const bool floats =
                image.getFormat() >= Image::FORMAT_R16F && image.getFormat() <= Image::FORMAT_RGBA32F;
            if (copy->convertToFormat(floats ? Image::FORMAT_RGBA32F : Image::FORMAT_RGBA8))
                texture = floats ? uploadTexels(GL_RGBA32F, GL_FLOAT, copy->getWidth(), copy->getHeight(),
                                                copy->getPixels())
                                 : uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, copy->getWidth(),
                                                copy->getHeight(), copy->getPixels());
        }
    }
    frameTextures_[&image] = texture;
    return texture;
}

GLuint GlScene::materialTexture(const Material& material, const char* name, bool imageOnly) {
    const int num = material.findTexture(name);
    if (num < 0) return 0;
    if (const Ptr<Image> image = material.getTextureImage(num)) return uploadImage(*image);
    if (imageOnly) return 0;
    return fileTexture(material.getTextureFilePath(num));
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
        if (!texture) texture = uploadTexels(GL_RGBA8, GL_UNSIGNED_BYTE, 1, 1, BUILTIN_WHITE);
    }
    fileTextures_[path] = texture;
    return texture;
}

void GlScene::endDraw() {
    for (auto& [image, texture] : frameTextures_) glDeleteTextures(1, &texture);
    frameTextures_.clear();
    for (auto& [object, texture] : objectTextures_) glDeleteTextures(1, &texture);
    objectTextures_.clear();
}

}  // namespace detail
}  // namespace Unigine
