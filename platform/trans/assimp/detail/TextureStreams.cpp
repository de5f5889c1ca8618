/*
 * Resolves the texture references of one scene to encoded image streams and returns the name each
 * is stored under. Add looks in its table of known references first; a new one is sought among the
 * scene's embedded textures and then on disk, and is encoded as PNG or JPEG. Failures are
 * remembered as well as successes, so a texture shared by several materials is read once and a
 * missing one is warned about once per reference. The scene is held by reference and must outlive
 * the object.
 */
#include "platform/trans/assimp/detail/TextureStreams.h"

#include <assimp/scene.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

#include "platform/engine/Base.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/trans/assimp/detail/ImageEncoding.h"

namespace ZKSmartTrans {
namespace detail {

namespace {

using ZKIM::ALGORITHM::CZKIMStringAlgorithm;

// The decoder takes lengths as int.
constexpr std::uintmax_t kLargestImageFile = INT_MAX;

// A compressed texture holds mWidth bytes of a file; a raw one mWidth x mHeight texels.
std::optional<EncodedImage> encodeEmbedded(const aiTexture& texture)
{
    if (texture.pcData == nullptr || texture.mWidth == 0)
        return std::nullopt;
    if (texture.mHeight == 0) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(texture.pcData);
        return EncodeAsPngOrJpeg(std::vector<std::uint8_t>(begin, begin + texture.mWidth));
    }
    // Widened before multiplying, since the product of two 32-bit sizes can overflow.
    const std::size_t count = std::size_t(texture.mWidth) * texture.mHeight;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const aiTexel& texel = texture.pcData[i];
        // aiTexel lies in memory as b, g, r, a, so the channels are copied by name to get RGBA
        // order.
        rgba.insert(rgba.end(), {texel.r, texel.g, texel.b, texel.a});
    }
    return EncodeRgbaAsPng(rgba, static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight));
}

std::optional<EncodedImage> encodeFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload reports a missing file without throwing, and checking the size first
    // means that an oversized file is not loaded.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestImageFile)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return EncodeAsPngOrJpeg(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
}

}  // namespace

TextureStreams::TextureStreams(const aiScene& scene, std::filesystem::path modelFolder, std::wstring modelFileName)
    : scene_(scene), modelFolder_(std::move(modelFolder)), modelFileName_(std::move(modelFileName))
{
}

std::wstring TextureStreams::Add(const std::string& reference)
{
    if (reference.empty())
        return std::wstring();
    const auto known = names_.find(reference);
    if (known != names_.end())
        return known->second;
    const std::wstring name = addResolved(reference);
    names_.emplace(reference, name);
    return name;
}

std::filesystem::path TextureStreams::findFile(const std::string& reference) const
{
    std::string slashed = reference;
    // Outside Windows a backslash does not separate folders. Once replaced,
    // "C:\textures\brick.bmp" has the file name "brick.bmp", which the fallback below needs.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::filesystem::path given(slashed);
    std::error_code error;
    const std::filesystem::path direct = given.is_absolute() ? given : modelFolder_ / given;
    if (std::filesystem::is_regular_file(direct, error))
        return direct;
    // Returned without a check that it exists; encodeFile fails if it does not.
    return modelFolder_ / given.filename();
}

std::wstring TextureStreams::addResolved(const std::string& reference)
{
    std::wstring name;
    std::optional<EncodedImage> image;
    const auto [embedded, index] = scene_.GetEmbeddedTextureAndIndex(reference.c_str());
    if (embedded != nullptr) {
        name = modelFileName_ + L"*" + std::to_wstring(index);
        // Two references can lead to one embedded texture, by "*0" and by its file name; the first
        // encoding is kept.
        if (images_.count(name) != 0)
            return name;
        image = encodeEmbedded(*embedded);
    } else {
        name = CZKIMStringAlgorithm::AnsiToUnicode(reference);
        image = encodeFile(findFile(reference));
    }
    if (!image) {
        Unigine::Log::warning("ZKSmartTrans: the texture \"%s\" of \"%s\" cannot be read; its material goes without it",
                              reference.c_str(), CZKIMStringAlgorithm::UnicodeToAnsi(modelFileName_).c_str());
        return std::wstring();
    }
    // The entry is created only after encoding has succeeded, so a failed texture leaves nothing
    // in images_.
    ZKSmartZkg::SZKLGZkgGeoImageStream& stream = images_[name];
    stream.name = name;
    stream.format = image->format;
    // Must come before the move, which empties the bytes.
    stream.size = static_cast<std::uint32_t>(image->bytes.size());
    stream.data = std::move(image->bytes);
    return name;
}

}  // namespace detail
}  // namespace ZKSmartTrans
