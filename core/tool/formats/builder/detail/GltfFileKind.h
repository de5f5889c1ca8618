#pragma once

#include <string>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::detail {

inline std::wstring LowerExtension(const std::wstring& path)
{
    std::wstring extension = CZKTLFileTool::GetExtName(path);
    CZKTLStrTool::MakeLower(extension);
    return extension;
}

// Text glTF is told by the extension ".gltf" in any case; every other file is binary.
inline bool IsGltfTextFile(const std::wstring& path) { return LowerExtension(path) == L".gltf"; }

inline bool IsB3dmFile(const std::wstring& path) { return LowerExtension(path) == L".b3dm"; }

}  // namespace ZKSmartTool::detail
