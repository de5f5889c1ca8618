#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/format/CZKFTEncodeOpt.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

// A texture made by the writing side, with the path of the file it came from.
struct SZKTLSavedTexture
{
    ygltf::SceneTexture* texture = nullptr;
    std::wstring file;  // the resolved file, case kept
};

// Everything a CZKTLGltfSence holds. Paths used as map keys are normalised
// (lower case, "/" separators); paths that files are opened through keep their case.
struct SZKTLGltfSenceState
{
    SZKTLGltfSenceState();

    std::unique_ptr<ygltf::SceneGroup> scene;
    // Native frame -> glTF frame, and its inverse transpose for normals.
    ZKIM::GeometryPrimitiveResource::CZKIMTransf axisTransf;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf normalTransf;
    bool binary = true;

    // Writing side.
    std::map<std::wstring, ygltf::SceneMesh*> relMeshes;
    // Normalised resolved path -> texture.
    std::map<std::wstring, SZKTLSavedTexture> textureCache;
    // Normalised source path -> full path of the texture file written.
    std::map<std::wstring, std::wstring> newTextureFiles;
    std::map<ZKSmartPyramid::SZKTLMat, ygltf::SceneMaterial*> materialCache;
    std::set<std::wstring> bufferNames;
    // Folders and names of the writing side: "/" separators, case kept; folders
    // end with "/" unless empty.
    std::wstring outputDir;
    std::wstring outputFileName;
    std::wstring textureBaseDir;
    // Relative to the output folder: "/" separators, case kept (it becomes part
    // of the names written into the file); may be empty.
    std::wstring textureRelDir;
    unsigned maxImageWidth = 0;
    unsigned maxImageHeight = 0;
    bool embedImages = false;
    const ZKSmartLzma::CZKFTEncodeOpt* encodeOptions = nullptr;
    // A texture file of the set could not be written.
    bool textureWriteFailed = false;
    // Buffer file of text output for geometry given no buffer name; empty until needed.
    std::wstring defaultBufferName;

    // Why the last LoadInit, LoadRelData or SaveToFile failed, when the glTF
    // library gave a reason.
    std::string lastError;
    // Keeps the reason of a failure; whether the call succeeded.
    bool Keep(const Status& status)
    {
        if (!status)
            lastError = status.reason();
        return status.ok();
    }

    // Reading side.
    std::unique_ptr<ygltf::glTF> document;
    std::map<const ygltf::SceneMaterial*, ZKSmartPyramid::SZKTLMat> loadedMaterials;
    // glTF's default material, for primitives that name none; made on first use.
    std::unique_ptr<ygltf::SceneMaterial> defaultMaterial;
    std::map<const ygltf::SceneTexture*, std::wstring> loadedTexturePaths;
    std::map<const ygltf::SceneTexture*, std::unique_ptr<ZKSmartZkg::SZKLGZkgGeoImage>> images;
    std::wstring rootDir;  // "/" separators, case kept, without its final separator
    // Folder of the file below the root: "/" separators, case kept, starting and
    // ending with "/"; texture and buffer paths handed out are built on it.
    std::wstring relDir;
    std::wstring fileName;
};

}  // namespace ZKSmartTool
