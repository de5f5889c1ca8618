#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/zkg/SZKLGZkgGeo.h"

struct aiScene;

namespace ZKSmartTrans {
namespace detail {

// The images of one scene, gathered under the texture names the attributes use.
// An embedded texture is named after the model file followed by "*" and its
// index; a texture file keeps the reference the material gives.
class TextureStreams
{
public:
    TextureStreams(const aiScene& scene, std::filesystem::path modelFolder, std::wstring modelFileName);

    // The name the texture of `reference` is stored under; empty when it
    // cannot be read, which the engine log names.
    std::wstring Add(const std::string& reference);
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> TakeImages() { return std::move(images_); }

private:
    // A reference names a file relative to the model's folder ("\" accepted);
    // when there is no such file, the bare file name in the model's folder.
    std::filesystem::path findFile(const std::string& reference) const;
    std::wstring addResolved(const std::string& reference);

    const aiScene& scene_;
    std::filesystem::path modelFolder_;
    std::wstring modelFileName_;
    std::map<std::string, std::wstring> names_;  // reference -> name, empty for unreadable textures
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> images_;
};

}  // namespace detail
}  // namespace ZKSmartTrans
