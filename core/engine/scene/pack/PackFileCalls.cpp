/*
 * Receives what directory walks report: one callback fills a two-level map from file name to
 * folder to relative path, the other passes matching files to the packer's ResolveFile.
 */
#include "core/engine/scene/pack/PackFileCalls.h"

#include "core/engine/scene/pack/PackPaths.h"

namespace ZKSmartUnigine {

void CZKUNFileDataMapFindFileCall::FoundFile(const std::wstring& dir, const std::wstring& fileName) {
    const std::string folder = PackPathText(dir);
    // The walk starts at the root, so every folder it reports begins with it.
    if (folder.compare(0, m_root.size(), m_root) != 0) return;
    // With the root "d/", the folder "d/a/b/" leaves "a/b/". The final "/" has to be there,
    // because the file name is appended directly.
    const std::string relativeFolder = folder.substr(m_root.size());
    const std::string name = PackPathText(fileName);
    (*m_map)[PackPathKey(name)].emplace(PackPathKey(relativeFolder), relativeFolder + name);
}

bool CZKUNTerFileFindFileCall::FoundDir(const std::wstring& parentDir, const std::wstring& dirName) {
    (void)parentDir;
    (void)dirName;
    return false;
}

void CZKUNTerFileFindFileCall::FoundFile(const std::wstring& dir, const std::wstring& fileName) {
    (void)dir;
    const std::string name = PackPathText(fileName);
    if (PackPathKey(name).find(m_namePattern) == std::string::npos) return;
    m_packer->ResolveFile((m_folderPrefix + name).c_str(), true);
}

}  // namespace ZKSmartUnigine
