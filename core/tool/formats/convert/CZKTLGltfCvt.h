#pragma once

#include <string>
#include <vector>

namespace ZKSmartTool {

// Ready-made conversions into text glTF files of at most 100000 triangles each,
// named by new GUIDs ("<guid>.gltf" with its buffer "<guid>.zkbin"); textures
// lie beside them. The names written are appended to `names`.
class CZKTLGltfCvt
{
public:
    // The visible outline of a native model file; `outlineMode` keeps every
    // instance that shows any triangle whole.
    bool CvtZkgToGltf(const std::wstring& file, const std::wstring& outputDir, std::vector<std::wstring>& names,
                      bool outlineMode);
    // Any 3D file the 3D-file reader accepts, with its full geometry.
    bool Cvt3DFileToGltf(const std::wstring& file, const std::wstring& outputDir, std::vector<std::wstring>& names);
};

}  // namespace ZKSmartTool
