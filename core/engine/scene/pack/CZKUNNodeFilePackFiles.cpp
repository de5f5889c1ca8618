// Resolution of referenced files against the data path, the targets they get
// in the packed copy and the file families of terrains.
#include "core/engine/scene/pack/CZKUNNodeFilePack.h"

#include "core/engine/scene/pack/PackFileCalls.h"
#include "core/engine/scene/pack/PackPaths.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

void CZKUNNodeFilePack::BuildFileDataMap() {
    CZKUNFileDataMapFindFileCall call(m_dataRoot, &m_fileDataMap);
    CZKTLFileTool::WalkDfsDir(CZKTLStrTool::CvtUtf8ToWStr(m_dataRoot), L"*.*", &call);
}

std::string CZKUNNodeFilePack::ResolveFile(const char* path, bool registerCopy, std::string* source) {
    if (!path) return {};
    std::string reference = PackPathText(std::string(path));
    // An absolute path below the data path is cut to its relative form, so both spellings lead to
    // the same source.
    if (PackPathStartsWith(reference, m_dataRoot)) reference.erase(0, m_dataRoot.size());
    const std::string key = PackPathKey(reference);
    if (key.empty() || CZKTLStrTool::IsPrefixStr(key, "core/") || CZKTLStrTool::IsPrefixStr(key, "editor/"))
        return {};
    const std::string found = FindSource(key);
    if (found.empty()) return {};
    if (source) *source = found;

    // A source that is already listed returns its stored target, so every reference to it agrees,
    // also when conversion has given the file another name.
    const std::string sourceKey = PackPathKey(found);
    const auto copied = m_copyList.find(sourceKey);
    if (copied != m_copyList.end()) return copied->second.target;
    const auto produced = m_producedList.find(sourceKey);
    if (produced != m_producedList.end()) return produced->second.target;

    const std::string target = MakeTarget(found);
    // Callers that pass false write the file's content as a document of their own. A target that
    // already has such a document is not listed either, because CopyFiles runs after the documents
    // are saved and would put the raw source over the rewritten file.
    if (!registerCopy || m_nodeDocuments.count(PackPathKey(target))) return target;
    std::string converted = target;
    if (m_convert && ConvertTexture(found, converted, false))
        return AddFile(m_producedList, sourceKey, SZKUNFileEntry{found, converted});
    return AddFile(m_copyList, sourceKey, SZKUNFileEntry{found, target});
}

const std::string& CZKUNNodeFilePack::AddFile(std::map<std::string, SZKUNFileEntry>& list,
                                              const std::string& sourceKey, const SZKUNFileEntry& file) {
    m_targetSources.emplace(PackPathKey(file.target), sourceKey);
    return list.emplace(sourceKey, file).first->second.target;
}

std::string CZKUNNodeFilePack::FindSource(const std::string& reference) const {
    const auto entry = m_fileDataMap.find(PackPathKey(PackPathFileName(reference)));
    if (entry == m_fileDataMap.end()) return {};
    const std::string& name = entry->first;
    // Exact paths are tried in all folders first, so a file that the reference names in full wins
    // over one that merely ends in it.
    for (const auto& [folder, path] : entry->second)
        if (folder + name == reference) return path;
    // A shorter reference names the end of the path, from a folder boundary on.
    for (const auto& [folder, path] : entry->second) {
        const std::string candidate = folder + name;
        // For the reference "a/wood.dds" (10 characters) the candidate "textures/a/wood.dds" (19)
        // has its "/" at index 8 and matches; "data/wood.dds" (13) has "t" at index 2 and does
        // not. The size test comes first, since the unsigned index would wrap for a shorter
        // candidate. Of several matches the first folder in map order is taken.
        if (candidate.size() > reference.size() &&
            candidate[candidate.size() - reference.size() - 1] == '/' &&
            candidate.compare(candidate.size() - reference.size(), reference.size(), reference) == 0)
            return path;
    }
    return {};
}

std::string CZKUNNodeFilePack::MakeTarget(const std::string& source) const {
    const std::size_t slash = source.find('/');
    // The first folder of the source is dropped: with the relative folder "props/",
    // "textures/a/wood.dds" becomes "props/a/wood.dds".
    std::string target = m_relativeFolder + (slash == std::string::npos ? source : source.substr(slash + 1));
    // The main node file is in neither map that IsTargetTaken searches, so a source that would
    // land on it is renamed here.
    if (PackPathKey(target) == PackPathKey(m_nodePath))
        target = PackPathFolder(target) + PackPathStem(target) + "_src_node_file.node";
    // Sources that differ in their first folder only would share a target.
    const std::string base = PackPathFolder(target) + PackPathStem(target);
    const std::string extension = PackPathExtension(target);
    const std::string sourceKey = PackPathKey(source);
    // If "props/a/wood.dds" belongs to another source, "props/a/wood_0.dds" is tried, then
    // "props/a/wood_1.dds". A target held by this same source does not count as taken, so repeated
    // calls give the same result.
    for (int n = 0; IsTargetTaken(PackPathKey(target), sourceKey); ++n)
        target = base + "_" + std::to_string(n) + extension;
    return target;
}

bool CZKUNNodeFilePack::IsTargetTaken(const std::string& targetKey, const std::string& sourceKey) const {
    const auto file = m_targetSources.find(targetKey);
    if (file != m_targetSources.end() && file->second != sourceKey) return true;
    const auto document = m_nodeDocuments.find(targetKey);
    return document != m_nodeDocuments.end() && document->second.sourceKey != sourceKey;
}

void CZKUNNodeFilePack::PackTerrainFiles(const char* terrainName) {
    std::string source;
    ResolveFile(terrainName, true, &source);
    const std::size_t slash = source.rfind('/');
    // The terrain's own file is already registered by the call above. One that lies directly in
    // the data path has no folder to search, so no further files are gathered for it.
    if (source.empty() || slash == std::string::npos) return;
    const std::string prefix = source.substr(0, slash + 1);
    CZKUNTerFileFindFileCall call(this, prefix, PackPathKey(source.substr(slash + 1)));
    CZKTLFileTool::WalkDfsDir(DataPath(prefix), L"*.*", &call);
}

}  // namespace ZKSmartUnigine
