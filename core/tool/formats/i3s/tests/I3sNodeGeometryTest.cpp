/*
 * Loads the geometry of a node from files written to a temporary folder, and checks the batches,
 * materials, images and feature ids that come out. GeometryFile makes the bytes of a buffer and
 * the JSON that describes them; the fixture writes the layer, node, shared and feature documents
 * around it. A test writes its files first, then calls loadNode, which loads the layer, the node
 * and its feature data in that order, and finally LoadGeometry. The three output containers of
 * that last call are the subject of the tests.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/formats/i3s/IZKTLI3sNode.h"
#include "core/tool/formats/i3s/tests/I3sFixture.h"
#include "core/tool/util/CZKTLComImage.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartTool::CreateI3sLayer;
using ZKSmartTool::IZKTLI3sLayer;
using ZKSmartTool::IZKTLI3sNode;
using ZKSmartZkg::SZKLGZkgGeoImage;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// A geometry buffer of `vertices` Float32 positions (x = vertex number), uv0,
// one atlas region for all vertices and one feature per triangle range.
struct GeometryFile
{
    BufferBytes bytes;
    std::string attributes;  // "vertexAttributes" and "featureAttributes" members

    // The start of each block is noted just before its values are added, and the JSON is put
    // together from those offsets. With six vertices and two ranges the blocks start at 0, 72,
    // 120, 168 and 184. `positionType` changes the JSON alone: the bytes stay 32-bit floats, so a
    // test can give a wrong type name to otherwise good data.
    GeometryFile(int vertices, const std::vector<std::uint32_t>& ranges, const std::vector<std::uint64_t>& ids,
                 const std::string& positionType = "Float32")
    {
        const std::size_t positions = bytes.size();
        for (int v = 0; v < vertices; ++v)
            bytes.add(float(v)).add(0.0f).add(1.0f);
        const std::size_t uvs = bytes.size();
        for (int v = 0; v < vertices; ++v)
            bytes.add(0.5f).add(0.25f);
        const std::size_t regions = bytes.size();
        for (int v = 0; v < vertices; ++v)
            bytes.add<std::uint16_t>(0).add<std::uint16_t>(1000).add<std::uint16_t>(65535).add<std::uint16_t>(3000);
        const std::size_t faceRanges = bytes.size();
        for (std::uint32_t value : ranges)
            bytes.add(value);
        const std::size_t featureIds = bytes.size();
        for (std::uint64_t id : ids)
            bytes.add(id);
        const std::string count = std::to_string(vertices);
        // The "normal" entry points at the first position bytes with a count of 1, which does not
        // match the vertex count; the batches checked below carry no normals.
        attributes = R"("vertexAttributes": {
              "position": {"byteOffset": )" + std::to_string(positions) + R"(, "count": )" + count +
                     R"(, "valueType": ")" + positionType + R"(", "valuesPerElement": 3},
              "uv0": {"byteOffset": )" + std::to_string(uvs) + R"(, "count": )" + count +
                     R"(, "valueType": "Float32", "valuesPerElement": 2},
              "normal": {"byteOffset": 0, "count": 1, "valueType": "Float32", "valuesPerElement": 3},
              "region": {"byteOffset": )" + std::to_string(regions) + R"(, "count": )" + count +
                     R"(, "valueType": "UInt16", "valuesPerElement": 4}},
            "featureAttributes": {
              "id": {"byteOffset": )" + std::to_string(featureIds) + R"(, "count": )" +
                     std::to_string(ids.size()) + R"(, "valueType": "UInt64", "valuesPerElement": 1},
              "faceRange": {"byteOffset": )" + std::to_string(faceRanges) + R"(, "count": )" +
                     std::to_string(ranges.size() / 2) + R"(, "valueType": "UInt32", "valuesPerElement": 2}})";
    }
};

class I3sNodeGeometryTest : public ::testing::Test
{
protected:
    // The feature data elements are matched by index to the four geometryData hrefs: two buffers,
    // one that is never written, and the first buffer again. mat0 has no specular colour and mat1
    // no shininess, so the tests also cover the values used when a parameter is absent.
    void SetUp() override
    {
        m_folder.write("3dSceneLayer.json", R"({"store": {"rootNode": "./nodes/root"}})");
        m_folder.write("nodes/root/3dNodeIndexDocument.json", R"({"mbs": [100, 200, 300, 50],
            "featureData": [{"href": "./features/0"}],
            "geometryData": [{"href": "./geometries/0"}, {"href": "./geometries/1"},
                             {"href": "./geometries/missing"}, {"href": "./geometries/0"}],
            "sharedResource": {"href": "./shared"}})");
        m_folder.write("nodes/root/shared/sharedResource.json", R"({
            "textureDefinitions": {"tex0": {"encoding": ["image/png"], "images": [{"href": ["../textures/0"]}]}},
            "materialDefinitions": {
                "mat0": {"params": {"diffuse": [1, 0.5, 0], "transparency": 0.25, "shininess": 1024}},
                "mat1": {"params": {"diffuse": [0.2, 0.4, 0.6], "specular": [0, 0, 0], "transparency": 0}}}})");
    }

    // The texture href "../textures/0" starts from the shared folder, which leads to
    // nodes/root/textures, and the encoding image/png accounts for the .png ending. A failed
    // ASSERT here ends this helper but not the calling test.
    void writeTexture()
    {
        ZKSmartTool::SZKTLRgbaImage pixels;
        pixels.width = 2;
        pixels.height = 2;
        pixels.pixels = {0x800000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
        ZKSmartTool::CZKTLComImage image;
        image.SetRgbaImage(pixels);
        // Writing a file there first means the textures folder exists when SaveFile puts the image
        // into it.
        m_folder.write("nodes/root/textures/readme.txt", "textures");
        ASSERT_TRUE(image.SaveFile(m_folder.root() + L"/layer/nodes/root/textures/0.png"));
    }

    // Feature data whose elements describe the buffers of the node's geometryData in order.
    void writeFeatureData(const std::vector<std::string>& elements)
    {
        std::string text = R"({"geometryData": [)";
        for (std::size_t i = 0; i < elements.size(); ++i)
            text += (i ? "," : "") + elements[i];
        m_folder.write("nodes/root/features/0.json", text + "]}");
    }

    // The transformation is pasted in as raw JSON, so it can be null or an array; the other
    // arguments end up inside quotes. An empty material or texture stands for an element without
    // one.
    static std::string element(const GeometryFile& file, const std::string& material, const std::string& texture,
                               const std::string& type = "ArrayBufferView", const std::string& kind = "triangles",
                               const std::string& transformation = "null")
    {
        return R"({"transformation": )" + transformation + R"(, "type": ")" + type + R"(", "params": {"type": ")" + kind + R"(", "material": ")" + material +
               R"(", "texture": ")" + texture + R"(", )" + file.attributes + "}}";
    }

    // Files have to be written before this call, because the documents are read here. The node is
    // reached through m_layer, so the pointer is good only until the layer is reset. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    IZKTLI3sNode* loadNode()
    {
        m_layer.reset(CreateI3sLayer());
        m_layer->SetPath(m_folder.root(), m_folder.layerPath());
        EXPECT_TRUE(m_layer->LoadLayer(false));
        IZKTLI3sNode* node = m_layer->GetRootNode();
        EXPECT_TRUE(node->LoadNode());
        std::vector<std::wstring> names;
        EXPECT_TRUE(node->LoadFeatureData(names));
        return node;
    }

    I3sFolder m_folder;
    std::unique_ptr<IZKTLI3sLayer> m_layer;
};

// The first two elements share material and texture and must merge into one batch. The third names
// the missing buffer. The fourth would find the first buffer again but holds lines, and the fifth
// has the wrong type, so the empty batch of mat1 shows that neither was loaded.
TEST_F(I3sNodeGeometryTest, LoadsBatchesPerMaterialWithFeatureIdsRegionsAndTextures)
{
    writeTexture();
    const GeometryFile first(6, {0, 0, 1, 1}, {7, 9});
    const GeometryFile second(3, {0, 0}, {9});
    m_folder.write("nodes/root/geometries/0.bin", first.bytes.bytes());
    m_folder.write("nodes/root/geometries/1.bin", second.bytes.bytes());
    writeFeatureData({element(first, "/materialDefinitions/mat0", "/textureDefinitions/tex0"),
                      element(second, "/materialDefinitions/mat0", "/textureDefinitions/tex0"),
                      element(first, "/materialDefinitions/mat1", ""),
                      element(first, "/materialDefinitions/mat1", "", "ArrayBufferView", "lines"),
                      element(first, "/materialDefinitions/mat1", "", "Embedded")});
    IZKTLI3sNode* node = loadNode();

    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::map<std::wstring, SZKLGZkgGeoImage> images;
    // The id already in the list moves the numbering on: 7 gets batch id 1 and 9 gets 2, and the
    // second buffer finds 9 again at place 2.
    std::vector<std::int32_t> featureIds{55};
    ASSERT_TRUE(node->LoadGeometry(matMap, images, featureIds));
    EXPECT_EQ(featureIds, (std::vector<std::int32_t>{55, 7, 9}));

    // The textured material, and mat1 whose buffer is missing, with an empty batch.
    ASSERT_EQ(matMap.size(), 2u);
    ASSERT_EQ(images.size(), 1u);
    // The image key is also the name of the material, which is how the two maps are linked. It has
    // 36 characters, the length of a GUID written with hyphens.
    const std::wstring guid = images.begin()->first;
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(images.begin()->second.width, 2u);
    EXPECT_EQ(images.begin()->second.pixels.size(), 16u);

    const SZKTLMat* textured = nullptr;
    const SZKTLMat* plain = nullptr;
    // Only the textured material has a name, so the name tells the two map keys apart whatever
    // their order.
    for (const auto& [material, batch] : matMap)
        (material.name.empty() ? plain : textured) = &material;
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(textured->name, guid);
    EXPECT_TRUE(textured->albedoTexture.empty());
    // Diffuse 0.5 * 255 = 127.5 is cut to 127, and alpha is 0.75 * 255 = 191.25, cut to 191.
    EXPECT_EQ(textured->albedoColor, ZKSmartZkg::SZKLGZkgClr(255, 127, 0, 191));
    EXPECT_TRUE(textured->comTransparent);
    EXPECT_TRUE(textured->twoSidedFace);
    // White specular colour: fully metallic; shininess 1024 is full gloss.
    EXPECT_NEAR(textured->metalness, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(textured->roughness, 0.0);
    // Black specular colour and no shininess come out as no metalness and full roughness.
    EXPECT_EQ(plain->metalness, 0.0);
    EXPECT_EQ(plain->roughness, 1.0);
    // Both buffers use the same atlas region, so the merged material lists it once and each vertex
    // has material id 0.
    ASSERT_EQ(textured->preTransArea.size(), 1u);
    EXPECT_EQ(textured->preTransArea[0][1], 62535 / 65535.0);
    EXPECT_EQ(plain->albedoColor, ZKSmartZkg::SZKLGZkgClr(51, 102, 153, 255));
    EXPECT_FALSE(plain->comTransparent);
    EXPECT_TRUE(matMap.at(*plain).IsEmpty());

    const SZKTLTrangleGether& batch = matMap.at(*textured);
    ASSERT_EQ(batch.trangleMap.size(), 1u);
    // The map key is a bit mask of the attributes a set carries, so sets with different attributes
    // are kept apart within a material.
    EXPECT_EQ(batch.trangleMap.begin()->first, SZKLGZkgGeoTrangle::kUvs | SZKLGZkgGeoTrangle::kBatchIds |
                                                   SZKLGZkgGeoTrangle::kMaterialIds);
    const SZKLGZkgGeoTrangle& set = batch.trangleMap.begin()->second;
    // Six vertices from the first buffer are followed by three from the second, whose indices are
    // moved up by 6.
    ASSERT_EQ(set.positions.size(), 9u);
    // Positions are offsets from the bounding-sphere centre.
    EXPECT_EQ(set.positions[5], CZKIMPosition(105, 200, 301));
    EXPECT_EQ(set.positions[6], CZKIMPosition(100, 200, 301));
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(set.batchIds, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(set.materialIds, std::vector<std::int32_t>(9, 0));
    // The file holds v = 0.25, which is flipped to 0.75.
    EXPECT_EQ(set.uvs[0].v, 0.75);
}

// The sixteen numbers are column by column, with the translation in the last four. Vertex 1 is (1,
// 0, 1); scaled by 2 and moved by (5, 6, 7) it becomes (7, 6, 9), and adding the centre (100, 200,
// 300) gives (107, 206, 309). Adding the centre first would scale it too.
TEST_F(I3sNodeGeometryTest, AppliesTheElementTransformationBeforeTheCentre)
{
    const GeometryFile file(3, {0, 0}, {1});
    m_folder.write("nodes/root/geometries/0.bin", file.bytes.bytes());
    m_folder.write("nodes/root/geometries/1.bin", file.bytes.bytes());
    writeFeatureData({element(file, "", "", "ArrayBufferView", "triangles",
                              "[2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1]"),
                      element(file, "", "", "ArrayBufferView", "triangles", "[1, 2, 3]")});
    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::map<std::wstring, SZKLGZkgGeoImage> images;
    std::vector<std::int32_t> featureIds;
    ASSERT_TRUE(loadNode()->LoadGeometry(matMap, images, featureIds));
    // Neither element names a material, so both land in the same batch: vertex 4 is vertex 1 of
    // the second buffer.
    ASSERT_EQ(matMap.size(), 1u);
    const SZKLGZkgGeoTrangle& set = matMap.begin()->second.trangleMap.begin()->second;
    ASSERT_EQ(set.positions.size(), 6u);
    EXPECT_EQ(set.positions[1], CZKIMPosition(107, 206, 309));
    EXPECT_EQ(set.positions[4], CZKIMPosition(101, 200, 301));  // not 16 numbers: the centre only
}

// writeTexture is not called, so the image file does not exist. The load still succeeds and the
// material keeps its generated name, but no image is stored under it.
TEST_F(I3sNodeGeometryTest, KeepsTheTextureNameWhenTheImageDoesNotLoad)
{
    const GeometryFile file(3, {0, 0}, {1});
    m_folder.write("nodes/root/geometries/0.bin", file.bytes.bytes());
    writeFeatureData({element(file, "/materialDefinitions/mat1", "/textureDefinitions/tex0")});
    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::map<std::wstring, SZKLGZkgGeoImage> images;
    std::vector<std::int32_t> featureIds;
    ASSERT_TRUE(loadNode()->LoadGeometry(matMap, images, featureIds));
    ASSERT_EQ(matMap.size(), 1u);
    EXPECT_EQ(matMap.begin()->first.name.size(), 36u);
    EXPECT_TRUE(images.empty());
}

// The first element is good and has a texture, so there is material, image and feature data to
// hand out by the time the second fails. None of it may reach the caller: the maps stay empty and
// the id list keeps just its 3.
TEST_F(I3sNodeGeometryTest, AnUnknownValueTypeFailsAndLeavesTheOutputs)
{
    writeTexture();
    const GeometryFile good(3, {0, 0}, {1});
    // The trailing space makes the type name unknown. This fails the whole call, unlike a missing
    // buffer, which gives an empty batch.
    const GeometryFile bad(3, {0, 0}, {2}, "Float32 ");
    m_folder.write("nodes/root/geometries/0.bin", good.bytes.bytes());
    m_folder.write("nodes/root/geometries/1.bin", bad.bytes.bytes());
    writeFeatureData({element(good, "/materialDefinitions/mat0", "/textureDefinitions/tex0"),
                      element(bad, "/materialDefinitions/mat0", "")});
    std::map<SZKTLMat, SZKTLTrangleGether> matMap;
    std::map<std::wstring, SZKLGZkgGeoImage> images;
    std::vector<std::int32_t> featureIds{3};
    EXPECT_FALSE(loadNode()->LoadGeometry(matMap, images, featureIds));
    EXPECT_TRUE(matMap.empty());
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(featureIds, std::vector<std::int32_t>{3});
}

}  // namespace
