#pragma once

#include <map>
#include <string>

#include "platform/zkg/SZKLGZkgComp.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTrans {

// The Assimp library's entry (ZKSmartTransAssimp), a C function that reads a 3D
// file as ZKSmartTrans::Cvt3DFileToComp promises.
constexpr const char* kCvt3DFileToCompEntry = "ZKSmartTransCvt3DFileToComp";
using Cvt3DFileToCompFunction = bool (*)(const std::wstring& path, ZKSmartZkg::SZKLGZkgComp& comp,
                                         std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>& images,
                                         int limit);

}  // namespace ZKSmartTrans
