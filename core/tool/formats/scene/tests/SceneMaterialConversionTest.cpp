/*
 * Checks how scene textures and materials become glTF images, textures, samplers and materials,
 * and how they are read back. On the writing side WriteImages settles which images exist, and
 * AddTexture and WriteMaterials then refer to those images by index; encoded bytes go into buffers
 * found through the lookup from bufferByUri. Reading keeps the same order, ReadImages before
 * ReadMaterials, because materials point at the textures made from the images. Sampling codes are
 * translated in both directions, and a code without a counterpart throws std::out_of_range.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"
#include "core/tool/formats/scene/SceneMaterialExtras.h"
#include "core/tool/formats/scene/SceneMaterialReader.h"
#include "core/tool/formats/scene/SceneMaterialWriter.h"

namespace ygltf {
namespace {

using nlohmann::json;

// Buffers found by their uri, as the scene writer names them.
SceneBufferLookup bufferByUri(glTF& document) {
    // Returns the index of the buffer with this uri and appends a new buffer if there is none, so
    // merely asking for a name creates it. The lambda holds the document by reference, so the
    // document must outlive it.
    return [&document](const std::string& name) {
        for (std::size_t i = 0; i < document.buffers.size(); ++i) {
            if (document.buffers[i]->uri == name) return int(i);
        }
        document.buffers.push_back(std::make_unique<glTFBuffer>());
        document.buffers.back()->uri = name;
        return int(document.buffers.size() - 1);
    };
}

// The pointer stays valid when more textures are added, because the scene owns each one through a
// unique_ptr. The texture has no pixels until fillPixels is called on it.
SceneTexture* addTexture(SceneGroup& scene, const std::string& name, const std::string& path) {
    scene.textures.push_back(std::make_unique<SceneTexture>());
    scene.textures.back()->name = name;
    scene.textures.back()->path = path;
    return scene.textures.back().get();
}

// Each pixel gets the same packed colour with alpha in the top byte, so 0xFF336699 is opaque and
// 0xFE336699 is not.
void fillPixels(SceneTexture& texture, int width, int height, std::uint32_t pixel) {
    texture.ldr.width = width;
    texture.ldr.height = height;
    texture.ldr.pixels.assign(std::size_t(width * height), pixel);
}

// Takes the program's own codes, not glTF ones; 1, 1, 1, 3 is the default sampling. The factor
// ends up as the scale when the info belongs to a normal texture.
std::unique_ptr<SceneTextureInfo> sampling(int wrapS, int wrapT, int magFilter, int minFilter, float factor = 1) {
    auto info = std::make_unique<SceneTextureInfo>();
    *info = {wrapS, wrapT, magFilter, minFilter, factor};
    return info;
}

// Dumping to text and parsing it again keeps nothing but what the JSON holds, so a value that was
// not written out is lost here. A failed read is reported with the path where it happened, but the
// function still returns what it has.
glTF materialThroughText(const glTF& document) {
    json value;
    WriteDocument(document, value);
    glTF read;
    glTFReadPath path;
    EXPECT_TRUE(ReadDocument(read, json::parse(value.dump()), path)) << path.Text();
    return read;
}

// Both textures start with the same opaque colour; a single pixel with alpha 0xFE is enough to
// make the second image a PNG. The encoded images follow each other in the unnamed buffer without
// padding.
TEST(SceneMaterialWriter, EncodesPixelsAsJpegOrPngIntoTheEmbeddedBuffer) {
    SceneGroup scene;
    fillPixels(*addTexture(scene, "opaque", "a.jpg"), 2, 2, 0xFF336699u);
    SceneTexture* translucent = addTexture(scene, "translucent", "");
    fillPixels(*translucent, 2, 2, 0xFF336699u);
    translucent->ldr.pixels[3] = 0xFE336699u;
    translucent->exFlag = "flag";
    glTF document;
    SceneMaterialWriter writer(scene, document, bufferByUri(document));
    writer.WriteImages();

    ASSERT_EQ(2u, document.images.size());
    ASSERT_EQ(1u, document.buffers.size());
    EXPECT_EQ("", document.buffers[0]->uri);
    EXPECT_EQ(glTFImageMimeType::ImageJpeg, document.images[0]->mimeType);
    EXPECT_EQ("a.jpg", document.images[0]->uri);
    EXPECT_EQ(glTFImageMimeType::ImagePng, document.images[1]->mimeType);
    // A glTF image has no field for exFlag, so it travels in extras.
    EXPECT_EQ((json{{"exFlag", "flag"}}), document.images[1]->extras);
    const glTFBufferView& first = *document.bufferViews[document.images[0]->bufferView];
    const glTFBufferView& second = *document.bufferViews[document.images[1]->bufferView];
    EXPECT_EQ(0, first.byteOffset);
    EXPECT_EQ(first.byteLength, second.byteOffset);
    EXPECT_EQ(std::size_t(first.byteLength + second.byteLength), document.buffers[0]->data.size());
    const std::vector<std::uint8_t>& data = document.buffers[0]->data;
    EXPECT_EQ(0xFF, data[0]);  // JPEG start of image
    EXPECT_EQ(0xD8, data[1]);
    EXPECT_EQ(0x89, data[second.byteOffset]);  // PNG signature
    EXPECT_EQ('P', data[second.byteOffset + 1]);
}

// A texture with neither pixels nor a path gives no image, and later images move down by one:
// "file" is texture 1 in the scene but image 0 in the document. Taking the scene index as source
// would point past the end.
TEST(SceneMaterialWriter, TexturesKeepTheirImagesWhenAnEarlierImageIsDropped) {
    SceneGroup scene;
    SceneTexture* dropped = addTexture(scene, "nothing", "");
    SceneTexture* kept = addTexture(scene, "file", "b.png");
    glTF document;
    SceneMaterialWriter writer(scene, document, bufferByUri(document));
    writer.WriteImages();
    ASSERT_EQ(1u, document.images.size());
    // An image known by its path alone stores no bytes, so no buffer is asked for and none is
    // created.
    EXPECT_TRUE(document.buffers.empty());

    EXPECT_EQ(0, writer.AddTexture(kept, nullptr));
    // The dropped texture still gets an entry, with source -1, whereas a null texture gives -1 in
    // place of an index.
    EXPECT_EQ(1, writer.AddTexture(dropped, nullptr));
    EXPECT_EQ(-1, writer.AddTexture(nullptr, nullptr));
    EXPECT_EQ(0, document.textures[0]->source);
    EXPECT_EQ("file", document.textures[0]->name);
    EXPECT_EQ(-1, document.textures[1]->source);
}

TEST(SceneMaterialWriter, NonDefaultSamplingWritesASampler) {
    // Each row pairs program codes with the GL constants that glTF uses. Wrap 1, 2 and 3 become
    // repeat 10497, clamp to edge 33071 and mirrored repeat 33648; magnification 1 and 2 become
    // linear 9729 and nearest 9728. Minification codes 1 to 6 appear once each.
    struct Case {
        int wrapS, wrapT, magFilter, minFilter;
        int gltfWrapS, gltfWrapT, gltfMag, gltfMin;
    };
    const Case cases[] = {
        {2, 1, 1, 3, 33071, 10497, 9729, 9987},
        {3, 2, 2, 6, 33648, 33071, 9728, 9986},
        {1, 1, 1, 4, 10497, 10497, 9729, 9984},
        {1, 1, 1, 5, 10497, 10497, 9729, 9985},
        {1, 1, 2, 1, 10497, 10497, 9728, 9729},
        {1, 1, 1, 2, 10497, 10497, 9729, 9728},
    };
    SceneGroup scene;
    SceneTexture* texture = addTexture(scene, "t", "t.png");
    glTF document;
    SceneMaterialWriter writer(scene, document, bufferByUri(document));
    writer.WriteImages();
    // Default sampling needs no sampler, so the index stays -1. The first row of the table differs
    // from it in wrapS alone and already gets one.
    EXPECT_EQ(0, writer.AddTexture(texture, sampling(1, 1, 1, 3).get()));
    EXPECT_EQ(-1, document.textures[0]->sampler);
    for (const Case& c : cases) {
        // The temporary info lives until the end of this statement, so the raw pointer from get()
        // is valid for the whole call.
        const int index = writer.AddTexture(texture, sampling(c.wrapS, c.wrapT, c.magFilter, c.minFilter).get());
        const glTFSampler& sampler = *document.samplers.at(document.textures[index]->sampler);
        EXPECT_EQ(c.gltfWrapS, int(sampler.wrapS));
        EXPECT_EQ(c.gltfWrapT, int(sampler.wrapT));
        EXPECT_EQ(c.gltfMag, int(sampler.magFilter));
        EXPECT_EQ(c.gltfMin, int(sampler.minFilter));
    }
    // Wrap code 7 has no entry. The exception is caught by hand because its text is checked too:
    // SceneToGltf returns the same text as its reason for an unknown interpolation.
    try {
        writer.AddTexture(texture, sampling(7, 1, 1, 3).get());
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ("invalid map<K, T> key", error.what());
    }
}

TEST(SceneMaterialConversion, MaterialsRoundTripThroughADocument) {
    SceneGroup scene;
    SceneTexture* base = addTexture(scene, "base", "base.png");
    SceneTexture* normal = addTexture(scene, "normal", "normal.png");
    scene.materials.push_back(std::make_unique<SceneMaterial>());
    SceneMaterial& material = *scene.materials.back();
    material.name = "brick";
    material.emission = {0.1f, 0.2f, 0.3f};
    material.emissionTexture = base;
    material.doubleSided = false;
    material.alphaMode = 2;
    material.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
    material.pbrMetalRough->baseColor = {0.5f, 0.6f, 0.7f, 0.8f};
    material.pbrMetalRough->metallic = 0.25f;
    material.pbrMetalRough->roughness = 0.75f;
    material.pbrMetalRough->baseColorTexture = base;
    // All four codes differ from the default 1, 1, 1, 3, so a field that fell back to its default
    // on the way would be noticed.
    material.pbrMetalRough->baseColorInfo = sampling(2, 3, 2, 6);
    material.pbrSpecGloss = std::make_unique<ScenePbrSpecGloss>();
    material.pbrSpecGloss->diffuse = {0.9f, 0.8f, 0.7f, 1};
    material.pbrSpecGloss->specular = {0.1f, 0.1f, 0.1f};
    material.pbrSpecGloss->glossiness = 0.4f;
    material.pbrSpecGloss->specGlossTexture = normal;
    material.normalTexture = normal;
    material.normalInfo = sampling(1, 1, 1, 3, 0.5f);
    material.occlusionTexture = base;
    material.specular = 0.25f;
    // A material left at its defaults, to check that writing and reading add nothing to it.
    scene.materials.push_back(std::make_unique<SceneMaterial>());

    glTF document;
    // glTF requires an asset with a version, so the document gets one before it goes through text.
    document.asset = std::make_unique<glTFAsset>();
    document.asset->version = "2.0";
    SceneMaterialWriter writer(scene, document, bufferByUri(document));
    // Images go first, because the textures added by WriteMaterials refer to them by index.
    writer.WriteImages();
    writer.WriteMaterials();
    ASSERT_EQ(2u, document.materials.size());
    EXPECT_TRUE(document.materials[1]->extras.is_null());
    ASSERT_TRUE(document.materials[0]->occlusionTexture);
    // No info was set for the occlusion texture, so its strength is 1, while the factor 0.5 of the
    // normal texture becomes its scale.
    EXPECT_FLOAT_EQ(1, document.materials[0]->occlusionTexture->strength);
    EXPECT_FLOAT_EQ(0.5f, document.materials[0]->normalTexture->scale);
    // The slots are emission, base colour, specular-gloss, normal and occlusion. Slots that share
    // an image still get separate textures, so each can have its own sampler.
    EXPECT_EQ(5u, document.textures.size());  // one texture per slot

    const glTF read = materialThroughText(document);
    SceneGroup back;
    ReadImages(read, back);
    ReadMaterials(read, back);
    // Scene textures are made from images, not from glTF textures, so the five shrink back to two
    // and slots with the same image share one pointer.
    ASSERT_EQ(2u, back.textures.size());
    EXPECT_EQ("normal.png", back.textures[1]->path);
    ASSERT_EQ(2u, back.materials.size());
    const SceneMaterial& m = *back.materials[0];
    EXPECT_EQ("brick", m.name);
    EXPECT_EQ(material.emission, m.emission);
    EXPECT_EQ(back.textures[0].get(), m.emissionTexture);
    EXPECT_FALSE(m.doubleSided);
    EXPECT_EQ(2, m.alphaMode);
    ASSERT_TRUE(m.pbrMetalRough);
    EXPECT_EQ(material.pbrMetalRough->baseColor, m.pbrMetalRough->baseColor);
    EXPECT_FLOAT_EQ(0.75f, m.pbrMetalRough->roughness);
    EXPECT_EQ(back.textures[0].get(), m.pbrMetalRough->baseColorTexture);
    ASSERT_TRUE(m.pbrMetalRough->baseColorInfo);
    EXPECT_EQ(2, m.pbrMetalRough->baseColorInfo->wrapS);
    EXPECT_EQ(3, m.pbrMetalRough->baseColorInfo->wrapT);
    EXPECT_EQ(2, m.pbrMetalRough->baseColorInfo->magFilter);
    EXPECT_EQ(6, m.pbrMetalRough->baseColorInfo->minFilter);
    ASSERT_TRUE(m.pbrSpecGloss);
    EXPECT_EQ(material.pbrSpecGloss->diffuse, m.pbrSpecGloss->diffuse);
    EXPECT_EQ(material.pbrSpecGloss->specular, m.pbrSpecGloss->specular);
    EXPECT_EQ(back.textures[1].get(), m.pbrSpecGloss->specGlossTexture);
    EXPECT_EQ(back.textures[1].get(), m.normalTexture);
    ASSERT_TRUE(m.normalInfo);
    EXPECT_FLOAT_EQ(0.5f, m.normalInfo->factor);
    EXPECT_EQ(back.textures[0].get(), m.occlusionTexture);
    EXPECT_FLOAT_EQ(0.25f, m.specular);

    const SceneMaterial& plain = *back.materials[1];
    EXPECT_TRUE(plain.doubleSided);
    EXPECT_FALSE(plain.pbrMetalRough);
    // The extras of the material read back are null again, so reading changed nothing that would
    // have to be written there.
    EXPECT_TRUE(WriteMaterialExtras(plain).is_null());
}

// The byte count is not checked against the sizes, which lets a test build an image with too few
// bytes.
glTFImageData imageData(int width, int height, int components, std::vector<std::uint8_t> bytes) {
    glTFImageData data;
    data.width = width;
    data.height = height;
    data.components = components;
    data.bytes = std::move(bytes);
    return data;
}

TEST(SceneMaterialReader, ImagesBecomeRgbaTextures) {
    glTF document;
    auto addImage = [&document](const std::string& uri, glTFImageData data) {
        document.images.push_back(std::make_unique<glTFImage>());
        document.images.back()->uri = uri;
        document.images.back()->data = std::move(data);
    };
    // A data uri is not kept as a path: the texture gets the fixed text "inlines" instead.
    addImage("data:image/png;base64,AAAA", imageData(2, 1, 3, {1, 2, 3, 4, 5, 6}));
    addImage("grey.png", imageData(1, 1, 1, {9}));
    addImage("pair.png", imageData(1, 1, 2, {7, 8}));
    // Needs 2 * 2 * 4 = 16 bytes but has 3, so the texture comes back without an image. Its entry
    // is kept all the same, so later textures still have the index of their image.
    addImage("short.png", imageData(2, 2, 4, {1, 2, 3}));
    glTFImageData hdr;
    hdr.width = 1;
    hdr.height = 1;
    hdr.components = 3;
    hdr.floats = {0.5f, 1.5f, 2.5f};
    addImage("sky.hdr", hdr);
    document.images[1]->name = "grey";
    document.images[1]->extras = json{{"exFlag", "x"}};

    SceneGroup scene;
    ReadImages(document, scene);
    ASSERT_EQ(5u, scene.textures.size());
    const SceneTexture& rgb = *scene.textures[0];
    EXPECT_EQ("inlines", rgb.path);
    ASSERT_TRUE(rgb.image);
    EXPECT_EQ(2u, rgb.image->width);
    // Three components per pixel become four by adding alpha 255 after each pixel.
    EXPECT_EQ(std::vector<std::uint8_t>({1, 2, 3, 255, 4, 5, 6, 255}), rgb.image->pixels);
    // The image has a name although the glTF image was given none: 36 characters without
    // upper-case hex letters, the form of a lower-case GUID with hyphens.
    EXPECT_EQ(36u, rgb.image->name.size());
    EXPECT_EQ(std::wstring::npos, rgb.image->name.find_first_of(L"ABCDEF"));

    EXPECT_EQ("grey.png", scene.textures[1]->path);
    EXPECT_EQ("grey", scene.textures[1]->name);
    EXPECT_EQ("x", scene.textures[1]->exFlag);
    // One component is repeated into red, green and blue. Two components fill red and green and
    // leave blue 0, as the next check shows. Alpha is 255 in both cases.
    EXPECT_EQ(std::vector<std::uint8_t>({9, 9, 9, 255}), scene.textures[1]->image->pixels);
    EXPECT_EQ(std::vector<std::uint8_t>({7, 8, 0, 255}), scene.textures[2]->image->pixels);
    EXPECT_FALSE(scene.textures[3]->image);
    // Float pixels go to hdr instead of image, and their added alpha is 1, not 255.
    EXPECT_EQ(std::vector<float>({0.5f, 1.5f, 2.5f, 1}), scene.textures[4]->hdr.pixels);

    // A number where the flag's text belongs is not skipped: the JSON library's type_error passes
    // out of ReadImages.
    document.images[1]->extras = json{{"exFlag", 3}};
    SceneGroup failing;
    EXPECT_THROW(ReadImages(document, failing), json::type_error);
}

// Prepares one scene texture and two glTF textures, 0 with an image and 1 without, plus a sampler
// that no texture uses until a test links it. m_texture and m_info stand for a material's texture
// slot and its sampling info, which ReadTextureInfo fills in.
class SceneTextureInfoReading : public ::testing::Test {
protected:
    void SetUp() override {
        m_scene.textures.push_back(std::make_unique<SceneTexture>());
        m_document.textures.push_back(std::make_unique<glTFTexture>());
        m_document.textures[0]->source = 0;
        m_document.textures.push_back(std::make_unique<glTFTexture>());  // no image
        m_document.samplers.push_back(std::make_unique<glTFSampler>());
    }

    glTFTextureInfo reference(int index) {
        glTFTextureInfo info;
        info.index = index;
        return info;
    }

    SceneGroup m_scene;
    glTF m_document;
    SceneTexture* m_texture = nullptr;
    std::unique_ptr<SceneTextureInfo> m_info;
};

TEST_F(SceneTextureInfoReading, SlotsFollowTheTextureReference) {
    // Index -1 means the material refers to no texture, and then the slot keeps what it held. The
    // address of marker shows that it was not touched.
    SceneTexture marker;
    m_texture = &marker;
    ReadTextureInfo(m_document, m_scene, reference(-1), m_texture, m_info);
    EXPECT_EQ(&marker, m_texture);
    EXPECT_FALSE(m_info);

    // A reference to a texture without an image does change the slot: it becomes null, and no info
    // is made.
    ReadTextureInfo(m_document, m_scene, reference(1), m_texture, m_info);
    EXPECT_EQ(nullptr, m_texture);
    EXPECT_FALSE(m_info);

    // Without a sampler the info holds the default sampling, and the last argument is stored as
    // its factor.
    ReadTextureInfo(m_document, m_scene, reference(0), m_texture, m_info, 0.3f);
    EXPECT_EQ(m_scene.textures[0].get(), m_texture);
    ASSERT_TRUE(m_info);
    EXPECT_TRUE(m_info->IsDefaultSampling());
    EXPECT_FLOAT_EQ(0.3f, m_info->factor);

    // The document has textures 0 and 1, so index 2 throws instead of being treated as a missing
    // texture.
    EXPECT_THROW(ReadTextureInfo(m_document, m_scene, reference(2), m_texture, m_info), std::out_of_range);
}

TEST_F(SceneTextureInfoReading, SamplerCodesMapBackToProgramValues) {
    glTFSampler& sampler = *m_document.samplers[0];
    m_document.textures[0]->sampler = 0;
    // Two fields are set and the other two left absent; absent ones must read as the default code
    // 1.
    sampler.minFilter = glTFSamplerMinFilter::NearestMipmapLinear;
    sampler.wrapT = glTFSamplerWrapT::MirroredRepeat;
    ReadTextureInfo(m_document, m_scene, reference(0), m_texture, m_info);
    EXPECT_EQ(6, m_info->minFilter);
    EXPECT_EQ(1, m_info->magFilter);  // absent
    EXPECT_EQ(1, m_info->wrapS);
    EXPECT_EQ(3, m_info->wrapT);

    // 9986 is valid for minification but not for magnification, so it must not be accepted here.
    sampler.magFilter = static_cast<glTFSamplerMagFilter>(9986);
    EXPECT_THROW(ReadTextureInfo(m_document, m_scene, reference(0), m_texture, m_info), std::out_of_range);
    // There is a single sampler, so index 4 throws as well.
    m_document.textures[0]->sampler = 4;
    EXPECT_THROW(ReadTextureInfo(m_document, m_scene, reference(0), m_texture, m_info), std::out_of_range);
}

TEST(SceneMaterialReader, TechniqueExtensionsGiveABaseColourTexture) {
    glTF document;
    document.images.push_back(std::make_unique<glTFImage>());
    document.images.push_back(std::make_unique<glTFImage>());
    // Texture i uses image i, so a glTF texture index and the index of the resulting scene texture
    // are the same in the checks below.
    for (int source : {0, 1}) {
        document.textures.push_back(std::make_unique<glTFTexture>());
        document.textures.back()->source = source;
    }
    auto addMaterial = [&document](std::map<std::string, json> extensions) {
        document.materials.push_back(std::make_unique<glTFMaterial>());
        document.materials.back()->extensions = std::move(extensions);
    };
    addMaterial({{"KHR_techniques_webgl", json::parse(R"({"values":{"u_diffuse":{"index":0}}})")}});
    // The number 1.0 is taken as texture index 1. Index 7 in the other extension is past the two
    // textures, so the test would fail if it were used in its place.
    addMaterial({{"KHR_technique_webgl", json::parse(R"({"values":{"diffuse":1.0}})")},
                 {"KHR_techniques_webgl", json::parse(R"({"values":{"u_diffuse":{"index":7}}})")}});
    // A text is not a texture index. It is passed over without an error, and the material stays
    // without pbrMetalRough.
    addMaterial({{"KHR_technique_webgl", json::parse(R"({"values":{"diffuse":"tex"}})")}});
    SceneGroup scene;
    ReadImages(document, scene);
    ReadMaterials(document, scene);

    ASSERT_TRUE(scene.materials[0]->pbrMetalRough);
    // The extension supplies just a texture, so the base colour is white, which leaves the
    // texture's colours unchanged when the two are multiplied.
    EXPECT_EQ((SceneVec4{1, 1, 1, 1}), scene.materials[0]->pbrMetalRough->baseColor);
    EXPECT_EQ(scene.textures[0].get(), scene.materials[0]->pbrMetalRough->baseColorTexture);
    EXPECT_FALSE(scene.materials[0]->pbrMetalRough->baseColorInfo);
    ASSERT_TRUE(scene.materials[1]->pbrMetalRough);
    EXPECT_EQ(scene.textures[1].get(), scene.materials[1]->pbrMetalRough->baseColorTexture);
    EXPECT_FALSE(scene.materials[2]->pbrMetalRough);

    // Here the extension itself is a number and not an object, which does end in an exception that
    // passes out of ReadMaterials. 305 is the JSON library's id for using operator[] on a value of
    // the wrong type.
    addMaterial({{"KHR_technique_webgl", json(3)}});
    SceneGroup failing;
    ReadImages(document, failing);
    try {
        ReadMaterials(document, failing);
        FAIL() << "no exception";
    } catch (const json::type_error& error) {
        EXPECT_EQ(305, error.id);
    }
}

}  // namespace
}  // namespace ygltf
