/*
 * Writes the textures and materials of a scene group into a glTF document, embedding encoded
 * pixels in a buffer where a texture has them. WriteImages has to run before WriteMaterials or
 * AddTexture, because it fills m_imageOfTexture, the map from scene texture position to document
 * image index. WriteMaterials then calls AddTexture for each filled slot, which appends a document
 * texture and, if the sampling is not the default, a sampler. Nothing is shared between slots: a
 * scene texture used by two materials gives two document textures that name the same image.
 */
#include "core/tool/formats/scene/SceneMaterialWriter.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "core/tool/formats/scene/SceneMaterialExtras.h"
#include "core/tool/formats/scene/detail/SceneSamplerTables.h"
#include "core/tool/util/ImageCodec.h"

namespace ygltf {
namespace {

// Name of the buffer that embeds images.
const std::string kEmbeddedBufferName;

// The encoder's block is released with std::free, so it must come from the malloc family; delete[]
// would not match.
struct MallocBlockDeleter {
    void operator()(unsigned char* block) const { std::free(block); }
};

// The type parameter lets normal and occlusion slots get their own info types, whose scale or
// strength the caller sets afterwards.
template <typename Info = glTFTextureInfo>
std::unique_ptr<Info> textureInfo(int index) {
    auto info = std::make_unique<Info>();
    info->index = index;
    return info;
}

}  // namespace

SceneMaterialWriter::SceneMaterialWriter(const SceneGroup& scene, glTF& document, SceneBufferLookup bufferOf)
    : m_scene(scene), m_document(document), m_bufferOf(std::move(bufferOf)) {}

void SceneMaterialWriter::WriteImages() {
    // Each entry starts at -1 and keeps it if the texture is null or yields no image. Positions
    // can therefore differ: if texture 0 is skipped, texture 1 maps to image 0.
    m_imageOfTexture.assign(m_scene.textures.size(), -1);
    for (std::size_t i = 0; i < m_scene.textures.size(); ++i) {
        if (m_scene.textures[i] && writeImage(*m_scene.textures[i]))
            m_imageOfTexture[i] = static_cast<int>(m_document.images.size() - 1);
    }
}

// Appends one image and returns true, or returns false with the image list unchanged. Pixels are
// taken from ldr alone; without them the image needs a path to refer to.
bool SceneMaterialWriter::writeImage(const SceneTexture& texture) {
    auto image = std::make_unique<glTFImage>();
    image->uri = texture.path;
    if (!texture.exFlag.empty()) image->extras = nlohmann::json{{"exFlag", texture.exFlag}};
    if (texture.ldr.width != 0 && texture.ldr.height != 0) {
        std::wstring format;
        unsigned char* bytes = nullptr;
        int length = 0;
        const bool encoded = ZKSmartTool::EncodeImageToMemory(texture.ldr, format, bytes, length);
        // Ownership is taken before the result is checked, so the block is also freed on the early
        // return.
        const std::unique_ptr<unsigned char, MallocBlockDeleter> block(bytes);
        if (!encoded || !block || length <= 0) return false;
        const int bufferIndex = m_bufferOf(kEmbeddedBufferName);
        glTFBuffer& buffer = *m_document.buffers.at(bufferIndex);
        auto view = std::make_unique<glTFBufferView>();
        view->buffer = bufferIndex;
        // The offset is the buffer's size before the insert. With 100 bytes present, a 40-byte
        // image gets offset 100 and length 40, and the buffer grows to 140.
        view->byteOffset = static_cast<int>(buffer.data.size());
        view->byteLength = length;
        buffer.data.insert(buffer.data.end(), block.get(), block.get() + length);
        // Raised by the same amount as data grows, to keep the declared length in step with the
        // contents.
        buffer.byteLength += length;
        // The index is taken before the push_back below, so the current size is the position the
        // view will get.
        image->bufferView = static_cast<int>(m_document.bufferViews.size());
        image->mimeType = format == L"png" ? glTFImageMimeType::ImagePng : glTFImageMimeType::ImageJpeg;
        m_document.bufferViews.push_back(std::move(view));
    } else if (image->uri.empty()) {
        return false;
    }
    m_document.images.push_back(std::move(image));
    return true;
}

// Finds the texture by address, not by name or content. The result is -1 for a texture outside the
// scene group, for one without a written image, and for any texture while WriteImages has not run.
int SceneMaterialWriter::imageOf(const SceneTexture* texture) const {
    for (std::size_t i = 0; i < m_scene.textures.size() && i < m_imageOfTexture.size(); ++i) {
        if (m_scene.textures[i].get() == texture) return m_imageOfTexture[i];
    }
    return -1;
}

int SceneMaterialWriter::AddTexture(const SceneTexture* texture, const SceneTextureInfo* info) {
    if (!texture) return -1;
    auto gltfTexture = std::make_unique<glTFTexture>();
    gltfTexture->name = texture->name;
    gltfTexture->source = imageOf(texture);
    // Leaving out the sampler loses nothing, as ReadTextureInfo restores the same defaults for a
    // texture without one. The factor plays no part in this test; WriteMaterials stores it in the
    // normal or occlusion info.
    if (info && !info->IsDefaultSampling()) {
        auto sampler = std::make_unique<glTFSampler>();
        sampler->wrapS = detail::ToGltfWrapS(info->wrapS);
        sampler->wrapT = detail::ToGltfWrapT(info->wrapT);
        sampler->minFilter = detail::ToGltfMinFilter(info->minFilter);
        sampler->magFilter = detail::ToGltfMagFilter(info->magFilter);
        gltfTexture->sampler = static_cast<int>(m_document.samplers.size());
        m_document.samplers.push_back(std::move(sampler));
    }
    m_document.textures.push_back(std::move(gltfTexture));
    return static_cast<int>(m_document.textures.size() - 1);
}

void SceneMaterialWriter::WriteMaterials() {
    for (const auto& sceneMaterial : m_scene.materials) {
        const SceneMaterial& source = *sceneMaterial;
        auto material = std::make_unique<glTFMaterial>();
        material->name = source.name;
        material->emissiveFactor = source.emission;
        material->doubleSided = source.doubleSided;
        // The counterpart of the cast in readMaterial, resting on the same numbering of the modes.
        material->alphaMode = static_cast<glTFMaterialAlphaMode>(source.alphaMode);
        if (source.emissionTexture)
            material->emissiveTexture = textureInfo(AddTexture(source.emissionTexture, source.emissionInfo.get()));
        // Both kinds of PBR part are written if present, each independently of the other.
        if (const ScenePbrMetalRough* pbr = source.pbrMetalRough.get()) {
            auto part = std::make_unique<glTFMaterialPbrMetallicRoughness>();
            part->baseColorFactor = pbr->baseColor;
            part->metallicFactor = pbr->metallic;
            part->roughnessFactor = pbr->roughness;
            if (pbr->baseColorTexture)
                part->baseColorTexture = textureInfo(AddTexture(pbr->baseColorTexture, pbr->baseColorInfo.get()));
            if (pbr->metalRoughTexture)
                part->metallicRoughnessTexture =
                    textureInfo(AddTexture(pbr->metalRoughTexture, pbr->metalRoughInfo.get()));
            material->pbrMetallicRoughness = std::move(part);
        }
        if (const ScenePbrSpecGloss* pbr = source.pbrSpecGloss.get()) {
            auto part = std::make_unique<glTFMaterialPbrSpecularGlossiness>();
            part->diffuseFactor = pbr->diffuse;
            part->specularFactor = pbr->specular;
            part->glossinessFactor = pbr->glossiness;
            if (pbr->diffuseTexture)
                part->diffuseTexture = textureInfo(AddTexture(pbr->diffuseTexture, pbr->diffuseInfo.get()));
            if (pbr->specGlossTexture)
                part->specularGlossinessTexture =
                    textureInfo(AddTexture(pbr->specGlossTexture, pbr->specGlossInfo.get()));
            material->KHR_materials_pbrSpecularGlossiness = std::move(part);
        }
        if (source.normalTexture) {
            material->normalTexture = textureInfo<glTFMaterialNormalTextureInfo>(
                AddTexture(source.normalTexture, source.normalInfo.get()));
            // Without sampling info the scale is 1, the same value SceneTextureInfo::factor starts
            // with.
            material->normalTexture->scale = source.normalInfo ? source.normalInfo->factor : 1.0f;
        }
        if (source.occlusionTexture) {
            material->occlusionTexture = textureInfo<glTFMaterialOcclusionTextureInfo>(
                AddTexture(source.occlusionTexture, source.occlusionInfo.get()));
            material->occlusionTexture->strength = source.occlusionInfo ? source.occlusionInfo->factor : 1.0f;
        }
        // Stays null when each setting is at its default, and ReadMaterialExtras accepts that as
        // nothing to read.
        material->extras = WriteMaterialExtras(source);
        m_document.materials.push_back(std::move(material));
    }
}

}  // namespace ygltf
