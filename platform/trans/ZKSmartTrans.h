#pragma once

#include <map>
#include <string>

#include "platform/zkg/SZKLGZkgComp.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTrans {

// Reads a 3D file (anything Assimp reads: FBX, OBJ with MTL, glTF/GLB, 3DS,
// Collada, PLY, ...) into a native component named after the file (without
// extension). Each placed mesh becomes one geometry holding one sub-geometry:
// the material's attribute and one triangle set with positions in native
// millimetres, Z up, node transforms baked in, normals (generated where the file
// has none) and the first texture-coordinate channel. Every texture an attribute
// names is put in `images` under that name as PNG or JPEG bytes.
// False when the file cannot be read or holds more than `limit` triangles;
// `comp` and `images` are then untouched. On success both are replaced.
bool Cvt3DFileToComp(const std::wstring& path, ZKSmartZkg::SZKLGZkgComp& comp,
                     std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>& images, int limit);

}  // namespace ZKSmartTrans
