/*
 * Makes small test inputs and reads results back. Images go from raw RGBA bytes through the
 * encoders, which collect the output of stb_image_write in a vector, and come back through
 * DecodeRgba. NewTriangleScene builds an Assimp scene by hand, which ExportScene can write to disk
 * in a format that the importing code then reads. The remaining helpers pick the first triangle
 * set, its corners or its attributes out of a component geometry.
 */
#include "platform/trans/tests/TransFixture.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>

#include "platform/geomodel/CZKIMStringAlgorithm.h"

namespace transtest {

std::vector<std::uint8_t> TwoPixels()
{
    return {255, 0, 0, 255, 0, 0, 255, 128};
}

namespace {

// The encoder may deliver one image in several calls, so each piece goes after what is already
// there. The context is the vector whose address the Encode function passed.
void append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> out;
    // The last argument is the length of a row in bytes: 2 pixels of 4 channels give 8.
    stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<std::uint8_t> EncodeBmp(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> out;
    stbi_write_bmp_to_func(append, &out, width, height, 4, rgba.data());
    return out;
}

std::vector<std::uint8_t> DecodeRgba(const std::vector<std::uint8_t>& bytes)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever channels the image has. The pixels belong to stb, so the
    // deleter is its own free function.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels)
        return {};
    return std::vector<std::uint8_t>(pixels.get(), pixels.get() + std::size_t(width) * height * 4);
}

aiScene* NewTriangleScene()
{
    // Everything below is allocated with new, because the destructors of the scene, node, mesh and
    // faces delete it.
    auto* scene = new aiScene;
    scene->mRootNode = new aiNode("root");
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};

    auto* mesh = new aiMesh;
    mesh->mName = "triangle";
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = 3;
    mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 2, 3}};
    mesh->mTextureCoords[0] = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Texture coordinates are stored as 3D vectors; 2 says that only the first two components
    // count.
    mesh->mNumUVComponents[0] = 2;
    mesh->mNumFaces = 1;
    mesh->mFaces = new aiFace[1];
    mesh->mFaces[0].mNumIndices = 3;
    mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{mesh};

    // The mesh keeps its default material index 0, which is this material.
    auto* material = new aiMaterial;
    const aiString name("paint");
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor4D diffuse(1.0f, 0.5f, 0.25f, 1.0f);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{material};
    return scene;
}

bool ExportScene(const aiScene& scene, const std::string& formatId, const std::filesystem::path& path)
{
    Assimp::Exporter exporter;
    return exporter.Export(&scene, formatId, path.string()) == AI_SUCCESS;
}

std::wstring Wide(const std::filesystem::path& path)
{
    return ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(path.string());
}

std::vector<Corner> FirstTriangle(const ZKSmartZkg::SZKLGZkgGeoTrangle& set)
{
    std::vector<Corner> corners;
    for (std::size_t i = 0; i < 3 && i < set.indices.size(); ++i) {
        // An index outside the positions throws here and fails the test. Fewer than three indices
        // give fewer corners.
        const auto& p = set.positions.at(static_cast<std::size_t>(set.indices[i]));
        corners.push_back({p.GetX(), p.GetY(), p.GetZ()});
    }
    return corners;
}

const ZKSmartZkg::SZKLGZkgGeoTrangle& TrianglesOf(const ZKSmartZkg::SZKLGZkgCompGeo& geo)
{
    // Throws when there is no sub-geometry or triangle set. The reference points into geo and is
    // valid only as long as it.
    return geo.geo.subGeos.at(0).geo.trangles.at(0);
}

const ZKSmartZkg::SZKLGZkgAttr& AttrOf(const ZKSmartZkg::SZKLGZkgCompGeo& geo)
{
    return geo.geo.subGeos.at(0).attr;
}

}  // namespace transtest
