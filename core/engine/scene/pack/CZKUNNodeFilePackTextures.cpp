// DDS and TGA textures written as PNG (with alpha) or JPEG images, and the
// textures of scene-object nodes converted into "tmp_cvt_dds".
#include "core/engine/scene/pack/CZKUNNodeFilePack.h"

#include <map>

#include "core/engine/scene/pack/PackPaths.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

// target goes in as the wanted path and comes out as the written one: only its folder and stem are
// used, because the extension follows from the image. When the result is false it keeps the
// caller's value.
bool CZKUNNodeFilePack::ConvertTexture(const std::string& source, std::string& target, bool md5Name) {
    const std::string extension = PackPathKey(PackPathExtension(source));
    if (extension != ".dds" && extension != ".tga") return false;
    CZKUNImage image;
    if (!image.LoadFile(DataPath(source), false)) return false;
    // JPEG has no alpha channel, so "a/b.tga" becomes "a/b.png" when the image has alpha and
    // "a/b.jpg" when it has none.
    const std::string converted =
        PackPathFolder(target) + PackPathStem(target) + (image.IsHaveAlph() ? ".png" : ".jpg");
    const std::wstring full = OutputPath(converted);
    CZKTLFileTool::CreateAbsentDir(full);
    if (!image.SaveImage(full)) return false;
    target = converted;
    if (!md5Name) return true;

    // Identical images end up in one file named by their digest.
    const std::string md5 = CZKTLStrTool::CvtWStrToUtf8(CZKTLStrTool::CalcFileMd5(full));
    // target already names a written file here, so a missing digest or a failed copy below still
    // counts as success.
    if (md5.empty() || md5 == PackPathStem(converted)) return true;
    const std::string named = PackPathFolder(converted) + md5 + PackPathExtension(converted);
    if (CZKTLFileTool::Copy(full, OutputPath(named))) {
        target = named;
        // Deleted only once the copy exists, so target never names a file that is gone.
        CZKTLFileTool::Delete(full);
    }
    return true;
}

void CZKUNNodeFilePack::ConvertObjectTextures(const Unigine::Ptr<Unigine::Node>& node) {
    if (!m_convert || !m_exportCall) return;
    // Without the final "/", rfind finds the parent: "packs/P1/" leads to "packs/tmp_cvt_dds/",
    // beside the pack folder. A single-level "P/" has no parent, and nothing is converted.
    const std::string folder = m_relativeFolder.substr(0, m_relativeFolder.size() - 1);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    const std::string conversionFolder = folder.substr(0, slash) + "/tmp_cvt_dds/";
    IZKUNSceneObject* object = m_exportCall->GetNodeObject(node);
    if (!object) return;
    std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether> surfaces;
    object->GetMesh(surfaces);
    for (const auto& [index, triangles] : surfaces)
        for (const std::wstring* texture : {&index.mat.albedoTexture, &index.mat.normalTexture,
                                            &index.mat.emissionTexture, &index.mat.diffuseTexture})
            ConvertObjectTexture(conversionFolder, *texture);
}

void CZKUNNodeFilePack::ConvertObjectTexture(const std::string& folder, const std::wstring& source) {
    // Surfaces can share a texture, so each source is converted once. A failed conversion is not
    // recorded and is tried again at the next surface that uses it.
    if (source.empty() || m_convertedTextures.count(source)) return;
    std::string path = PackPathText(source);
    if (PackPathStartsWith(path, m_dataRoot)) path.erase(0, m_dataRoot.size());
    std::string target = folder + PackPathFileName(path);
    if (ConvertTexture(path, target, true))
        m_convertedTextures.emplace(source, CZKTLStrTool::CvtUtf8ToWStr(target));
}

}  // namespace ZKSmartUnigine
