#pragma once

// Packs engine nodes into a new node file (version "2.5.0.2") below a folder of
// an output root, together with everything they reference: materials and
// properties as new files of their own, meshes of dynamic mesh objects,
// textures and other data files, layer files, referenced node files and
// terrain files. Every reference inside the written files points at the copy.
//
// Meshes that live in memory only (those of dynamic meshes and scene objects)
// are written as mesh files of the copy.
//
// One packer serves one Pack call and runs on the engine thread. Paths are
// UTF-8 with "/" separators and keep their case; a lower-case key of each
// path (PackPathKey) is used to compare and index them only. Source paths are
// relative to the engine data path, target paths to the output root.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/pack/IZKUNNodeExportCall.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Node.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Xml.h"

namespace ZKSmartUnigine {

class IZKUNContext;

class CZKUNNodeFilePack {
public:
    // Lower-case file name -> (lower-case folder -> folder + name as on disk);
    // folders are relative to the data path and end in "/" (empty for the
    // data path itself).
    using FileDataMap = std::map<std::string, std::map<std::string, std::string>>;
    // Source texture path -> target path of its converted image (wide text).
    using ConvertedTextures = std::map<std::wstring, std::wstring>;

    CZKUNNodeFilePack(IZKUNContext* context, IZKUNNodeExportCall* exportCall);
    CZKUNNodeFilePack(const CZKUNNodeFilePack&) = delete;
    CZKUNNodeFilePack& operator=(const CZKUNNodeFilePack&) = delete;

    // On: DDS and TGA textures are written as PNG (with alpha) or JPEG images
    // instead of being copied, and the textures of scene-object nodes are
    // converted into "tmp_cvt_dds" beside the relative folder.
    void SetConvert(bool on) { m_convert = on; }

    // Writes outputRoot/folder/<stem of fileName>.node and what it needs, and
    // adds every written path (relative to the output root) to written. False,
    // with nothing written, for no nodes, an empty node, an empty output root,
    // a folder or file name that is empty, absolute or climbs out with "..",
    // or a folder that names the output root itself (".");
    // false, with the reason logged, when any file could not be written.
    bool Pack(const std::vector<Unigine::Ptr<Unigine::Node>>& nodes, const std::wstring& folder,
              const std::wstring& outputRoot, const std::wstring& fileName, std::set<std::wstring>& written);
    bool Pack(const Unigine::Ptr<Unigine::Node>& node, const std::wstring& folder,
              const std::wstring& outputRoot, const std::wstring& fileName, std::set<std::wstring>& written);

    const ConvertedTextures& GetConvertedTextures() const { return m_convertedTextures; }

    // The target of a referenced file, empty when the reference is not
    // resolved (it then stays as written). References to "core/" and "editor/"
    // are never resolved. A reference resolves to the file below the data
    // path whose data-relative path is the reference itself or ends in "/"
    // followed by it. Each source gets one target, which another source never
    // shares ("_0", "_1", ... go before the extension). With registerCopy the
    // file is recorded for copying (or converted); source receives the
    // data-relative source path.
    std::string ResolveFile(const char* path, bool registerCopy, std::string* source = nullptr);

private:
    struct SZKUNFileEntry {
        std::string source;
        std::string target;
    };
    struct SZKUNNodeDocument {
        std::string path;
        // PackPathKey of the file it was packed from.
        std::string sourceKey;
        Unigine::Ptr<Unigine::Xml> xml;
    };
    struct SZKUNMaterialDocument {
        std::string name;
        Unigine::Ptr<Unigine::Xml> xml;
    };

    // Pack: the documents and files that wait until the walk is done.
    void WriteDocuments(std::set<std::wstring>& written);
    bool SaveXml(const Unigine::Ptr<Unigine::Xml>& xml, const std::string& path,
                 std::set<std::wstring>& written);
    void CopyFiles(std::set<std::wstring>& written);

    void PackNode(const Unigine::Ptr<Unigine::Node>& node, const Unigine::Ptr<Unigine::Xml>& receiver);
    bool SerializeNode(const Unigine::Ptr<Unigine::Node>& node, const Unigine::Ptr<Unigine::Xml>& element);
    // The packed content of a layer file or a referenced node file.
    void AddNodeDocument(const std::string& path, const std::string& source,
                         const Unigine::Ptr<Unigine::Xml>& xml);
    void PackLayer(const Unigine::Ptr<Unigine::NodeLayer>& layer, const Unigine::Ptr<Unigine::Xml>& element);
    void RewriteElement(const Unigine::Ptr<Unigine::Xml>& element);
    static void StripConvertId(const Unigine::Ptr<Unigine::Xml>& element);
    void AddPropertyLibrary(const Unigine::Ptr<Unigine::Xml>& document) const;
    Unigine::Ptr<Unigine::Xml> NewNodesDocument() const;

    // Resources of a node (materials, properties, node references, meshes).
    void CollectNodeResources(const Unigine::Ptr<Unigine::Node>& node);
    std::string PackMaterial(const Unigine::Ptr<Unigine::Material>& material);
    void PackProperty(const char* name);
    void PackNodeReference(const Unigine::Ptr<Unigine::NodeReference>& reference);
    void PackObject(const Unigine::Ptr<Unigine::Object>& object);
    Unigine::Ptr<Unigine::ObjectMeshStatic> ConvertDynamicMesh(
        const Unigine::Ptr<Unigine::ObjectMeshDynamic>& dynamic);
    // A mesh object whose mesh lives in memory only (scene objects make them)
    // names no mesh file: its mesh is written as a dynamic mesh's is, and the
    // element names it. False when it cannot be written.
    bool PackMemoryMesh(const Unigine::Ptr<Unigine::ObjectMesh>& object, const Unigine::Ptr<Unigine::Xml>& element);
    // Writes the mesh as "meshes/<new GUID>.mesh" below the relative folder;
    // the relative path, or empty (logged) when it cannot be written.
    std::string WriteMesh(const Unigine::Ptr<Unigine::Mesh>& mesh);
    std::string MakeUniqueMaterialName(const std::string& name) const;

    // Files: the data-path index, targets, terrain families and textures.
    void BuildFileDataMap();
    std::string FindSource(const std::string& reference) const;
    std::string MakeTarget(const std::string& source) const;
    // True when a file other than the source already has that target.
    bool IsTargetTaken(const std::string& targetKey, const std::string& sourceKey) const;
    // Records the file in the copy or the produced list and its target as taken.
    const std::string& AddFile(std::map<std::string, SZKUNFileEntry>& list, const std::string& sourceKey,
                               const SZKUNFileEntry& file);
    void PackTerrainFiles(const char* terrainName);
    bool ConvertTexture(const std::string& source, std::string& target, bool md5Name);
    void ConvertObjectTextures(const Unigine::Ptr<Unigine::Node>& node);
    void ConvertObjectTexture(const std::string& folder, const std::wstring& source);

    std::wstring OutputPath(const std::string& relative) const;
    std::wstring DataPath(const std::string& source) const;
    // Logs the reason and marks the pack as failed.
    void Fail(const char* what, const std::string& path);

    bool m_convert = false;
    IZKUNContext* m_context;
    IZKUNNodeExportCall* m_exportCall;
    std::string m_relativeFolder;
    std::string m_outputRoot;
    std::string m_dataRoot;
    Unigine::Ptr<Unigine::Xml> m_propertyDocument;
    std::set<std::string> m_packedProperties;
    FileDataMap m_fileDataMap;
    // Both keyed by the source's PackPathKey.
    std::map<std::string, SZKUNFileEntry> m_copyList;
    std::map<std::string, SZKUNFileEntry> m_producedList;
    // The PackPathKey of every target in those lists -> that of its source.
    std::map<std::string, std::string> m_targetSources;
    // Keyed by the target's PackPathKey.
    std::map<std::string, SZKUNNodeDocument> m_nodeDocuments;
    // Keyed by the source material's GUID text; the name is the file name.
    std::map<std::string, SZKUNMaterialDocument> m_materialDocuments;
    // Keys of the material file names chosen so far.
    std::set<std::string> m_materialNames;
    std::string m_nodePath;
    std::string m_propertyPath;
    std::set<std::string> m_writtenMeshes;
    ConvertedTextures m_convertedTextures;
    bool m_failed = false;
};

}  // namespace ZKSmartUnigine
