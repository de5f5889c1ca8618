/*
 * Reports the engine's data folder and world name as wide strings converted from UTF-8, refreshes
 * the world, and turns full paths into paths relative to the data folder.
 */
#include "core/engine/host/enginemgr/CZKUNEngineMgr.h"

#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

std::wstring CZKUNEngineMgr::GetDataPath() {
    return CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtUtf8ToWStr(Unigine::Engine::get()->getDataPath(0)));
}

std::wstring CZKUNEngineMgr::GetWorldName() {
    return CZKTLStrTool::CvtUtf8ToWStr(Unigine::World::get()->getName());
}

void CZKUNEngineMgr::RefreshWorld() {
    Unigine::World::get()->refresh();
}

std::wstring CZKUNEngineMgr::GetDataRelativePath(const std::wstring& path) {
    const std::wstring dataPath = GetDataPath();
    if (dataPath.empty()) return {};
    const std::wstring forward = CZKTLStrTool::WithForwardSlashes(path);
    std::wstring comparedPath = forward;
    std::wstring comparedData = dataPath;
    CZKTLStrTool::NormalizePath(comparedPath);
    CZKTLStrTool::NormalizePath(comparedData);
    if (!CZKTLStrTool::IsPrefixStr(comparedPath, comparedData)) return {};
    // The cut relies on normalizing to keep the prefix's length: with "C:/Data/", 8 characters,
    // "c:\data\Tex\A.png" gives "Tex/A.png".
    return forward.substr(comparedData.size());
}

}  // namespace ZKSmartUnigine
