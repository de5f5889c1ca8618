/*
 * Resolves the texture paths of materials to files and makes one scene texture for each resolved
 * file. ToSceneTexture asks PlaceTextureFile for a name and a file, then looks the file up in the
 * texture cache before creating anything. PlaceTextureFile either leaves the file where it is or
 * has it converted into the output folder, and remembers conversions in the state so that a source
 * is written once. Paths are compared through KeyPath, and both caches are keyed that way.
 */
#include "core/tool/formats/builder/detail/SenceSaveSteps.h"
#include "core/tool/formats/gltf/detail/glTFUriPath.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/ImageCodec.h"

namespace ZKSmartTool::detail {

namespace {

bool isAbsoluteSource(const std::wstring& path)
{
    return CZKTLFileTool::StartWithDrive(path) || (!path.empty() && (path[0] == L'/' || path[0] == L'\\'));
}

// The extension a converted texture is written under: JPEG stays JPEG, every
// other format becomes PNG, since only those two are written.
std::wstring convertedExtension(const std::wstring& name)
{
    std::wstring extension = CZKTLFileTool::GetExtName(name);
    CZKTLStrTool::MakeLower(extension);
    if (extension == L".jpg" || extension == L".jpeg")
        return L".jpg";
    return L".png";
}

// Writes the texture under the MD5 of the written file; "" when it cannot be
// read (left out) or written (the save fails).
std::wstring convertTexture(SZKTLGltfSenceState& state, const std::wstring& source, const std::wstring& name)
{
    CZKTLComImage image;
    if (!image.LoadFile(source))
        return {};
    // A zero in either limit switches the size limit off altogether.
    if (state.maxImageWidth != 0 && state.maxImageHeight != 0)
        image.LimitImageSize(state.maxImageWidth, state.maxImageHeight);

    const std::wstring extension = convertedExtension(name);
    // The final name is the hash of the written bytes, so it is unknown until the file exists. A
    // fresh GUID keeps the temporary name from meeting another file.
    const std::wstring temporary = state.outputDir + CZKTLStrTool::GetNewWGuid() + L"_tmp" + extension;
    if (!image.SaveFile(temporary)) {
        state.textureWriteFailed = true;
        return {};
    }
    const std::wstring finalName = CZKTLStrTool::CalcFileMd5(temporary) + extension;
    const std::wstring target = state.outputDir + finalName;
    // A file of that name was written from the same content, so the new copy is dropped and the
    // existing one is shared.
    if (CZKTLFileTool::IsFileExist(target)) {
        CZKTLFileTool::Delete(temporary);
    } else if (!CZKTLFileTool::RenameFile(temporary, target)) {
        CZKTLFileTool::DeleteIfExsit(temporary);
        state.textureWriteFailed = true;
        return {};
    }
    return finalName;
}

}  // namespace

std::wstring KeyPath(const std::wstring& path)
{
    std::wstring out = path;
    CZKTLStrTool::NormalizePath(out);
    return out;
}

std::wstring PlaceTextureFile(SZKTLGltfSenceState& state, const std::wstring& source, std::wstring& resolved)
{
    // Embedded images are read straight from their source, so nothing is copied and the full path
    // serves as the name.
    if (state.binary && state.embedImages) {
        resolved = CZKTLStrTool::WithForwardSlashes(source);
        return !resolved.empty() && CZKTLFileTool::IsFileExist(resolved) ? resolved : std::wstring();
    }

    // A relative name must stay inside the texture folder.
    if (isAbsoluteSource(source)) {
        resolved = CZKTLStrTool::WithForwardSlashes(source);
    } else {
        if (!ygltf::detail::IsContainedUri(CZKTLStrTool::CvtWStrToUtf8(source)))
            return {};
        resolved = state.textureBaseDir + CZKTLStrTool::WithForwardSlashes(source);
    }
    if (resolved.empty() || !CZKTLFileTool::IsFileExist(resolved))
        return {};

    // Taken before `resolved` is redirected to the converted file, because later requests arrive
    // with the source path.
    const std::wstring key = KeyPath(resolved);
    const auto converted = state.newTextureFiles.find(key);
    if (converted != state.newTextureFiles.end()) {
        resolved = converted->second;
        return CZKTLFileTool::GetRealFileName(resolved);
    }

    std::wstring name = CZKTLFileTool::GetRealFileName(resolved);
    std::wstring target = state.outputDir + name;
    // With a relative texture folder the expected place lies outside the output folder itself, and
    // the name the scene uses gets the same prefix.
    if (!state.textureRelDir.empty()) {
        std::wstring outputDir = state.outputDir;
        CZKTLStrTool::RemoveEndExDir(outputDir);
        target = CZKTLStrTool::TriRelPath(state.textureRelDir, outputDir) + name;
        name = state.textureRelDir + name;
    }
    if (KeyPath(target) == key)
        return name;

    const std::wstring finalName = convertTexture(state, resolved, name);
    if (finalName.empty())
        return {};
    resolved = state.outputDir + finalName;
    state.newTextureFiles[key] = resolved;
    return finalName;
}

ygltf::SceneTexture* ToSceneTexture(SZKTLGltfSenceState& state, const std::wstring& source)
{
    std::wstring resolved;
    const std::wstring name = PlaceTextureFile(state, source, resolved);
    if (name.empty() || resolved.empty())
        return nullptr;
    const std::wstring key = KeyPath(resolved);
    const auto cached = state.textureCache.find(key);
    if (cached != state.textureCache.end())
        return cached->second.texture;

    auto texture = std::make_unique<ygltf::SceneTexture>();
    if (state.binary && state.embedImages) {
        texture->ldr = LoadImageRgba(CZKTLStrTool::CvtWStrToUtf8(resolved));
        // An image without pixels gives no texture and no cache entry, so a later request for the
        // same file reads it again.
        if (texture->ldr.width == 0 || texture->ldr.height == 0)
            return nullptr;
    } else {
        texture->path = CZKTLStrTool::CvtWStrToUtf8(name);
    }
    // The raw pointer is taken before ownership moves to the scene. The cache holds this pointer
    // and does not own the texture.
    ygltf::SceneTexture* made = texture.get();
    state.scene->textures.push_back(std::move(texture));
    state.textureCache[key] = {made, resolved};
    return made;
}

}  // namespace ZKSmartTool::detail
