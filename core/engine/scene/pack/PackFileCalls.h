#pragma once

// The two directory walks of the node-file packer.
#include <string>

#include "core/engine/scene/pack/CZKUNNodeFilePack.h"
#include "core/tool/util/IZKTLFoundFileCall.h"

namespace ZKSmartUnigine {

// Indexes every file below the data path by its lower-case name.
class CZKUNFileDataMapFindFileCall : public ZKSmartTool::IZKTLFoundFileCall {
public:
    CZKUNFileDataMapFindFileCall(const std::string& root, CZKUNNodeFilePack::FileDataMap* map)
        : m_root(root), m_map(map) {}

    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;

private:
    std::string m_root;
    CZKUNNodeFilePack::FileDataMap* m_map;
};

// Registers the files of one folder whose names contain a terrain file's name:
// the terrain and its height and texture images. Does not descend.
class CZKUNTerFileFindFileCall : public ZKSmartTool::IZKTLFoundFileCall {
public:
    CZKUNTerFileFindFileCall(CZKUNNodeFilePack* packer, const std::string& folderPrefix,
                             const std::string& namePattern)
        : m_packer(packer), m_folderPrefix(folderPrefix), m_namePattern(namePattern) {}

    bool FoundDir(const std::wstring& parentDir, const std::wstring& dirName) override;
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;

private:
    CZKUNNodeFilePack* m_packer;
    std::string m_folderPrefix;
    // Lower case.
    std::string m_namePattern;
};

}  // namespace ZKSmartUnigine
