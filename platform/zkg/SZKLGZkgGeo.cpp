/*
 * Copies the two kinds of texture image and sums up which arrays of a geometry are filled. The
 * byte array of a copy is either empty or exactly as long as the dimensions or size of its record
 * demand, even if the source array is not.
 */
#include "platform/zkg/SZKLGZkgGeo.h"

#include <algorithm>

namespace ZKSmartZkg {
namespace {

// `count` bytes of `source`, zero-filled where the source is shorter.
std::vector<std::uint8_t> copyBytes(const std::vector<std::uint8_t>& source, std::uint64_t count)
{
    if (source.empty() || count == 0)
        return {};
    std::vector<std::uint8_t> bytes(count, 0);
    // The smaller length keeps the copy inside both arrays: for a count of 16, a source of 10
    // bytes is followed by six zeros, and one of 20 loses its last four.
    std::copy_n(source.begin(), std::min<std::uint64_t>(count, source.size()), bytes.begin());
    return bytes;
}

}  // namespace

SZKLGZkgGeoImage::SZKLGZkgGeoImage(const SZKLGZkgGeoImage& other)
    : width(other.width), height(other.height), name(other.name), pixels(copyBytes(other.pixels, other.PixelByteCount())),
      transf(other.transf)
{
}

SZKLGZkgGeoImage& SZKLGZkgGeoImage::operator=(const SZKLGZkgGeoImage& other)
{
    // The temporary selects the move assignment, so this does not recurse. Copying finishes before
    // the target changes, so a failed allocation leaves it intact.
    if (this != &other)
        *this = SZKLGZkgGeoImage(other);
    return *this;
}

SZKLGZkgGeoImageStream::SZKLGZkgGeoImageStream(const SZKLGZkgGeoImageStream& other)
    : name(other.name), format(other.format), text(other.text), size(other.size), data(copyBytes(other.data, other.size)),
      transf(other.transf)
{
}

SZKLGZkgGeoImageStream& SZKLGZkgGeoImageStream::operator=(const SZKLGZkgGeoImageStream& other)
{
    if (this != &other)
        *this = SZKLGZkgGeoImageStream(other);
    return *this;
}

std::uint16_t SZKLGZkgGeo::GetFlag() const
{
    // Only the outer arrays count: a sub-geometry sets kSubGeos even if it is empty itself.
    const std::pair<bool, std::uint16_t> arrays[] = {
        {!imageStreams.empty(), kImageStreams}, {!visualShells.empty(), kVisualShells},
        {!trangles.empty(), kTrangles},         {!lineSegments.empty(), kLineSegments},
        {!arcs.empty(), kArcs},                 {!polylines.empty(), kPolylines},
        {!boundArcs.empty(), kBoundArcs},       {!shells.empty(), kShells},
        {!meshes.empty(), kMeshes},             {!polyFaceMeshes.empty(), kPolyFaceMeshes},
        {!references.empty(), kReferences},     {!pipes.empty(), kPipes},
        {!images.empty(), kImages},             {!includes.empty(), kIncludes},
        {!subGeos.empty(), kSubGeos},
    };
    std::uint16_t flag = 0;
    for (const auto& [present, bit] : arrays)
        if (present)
            flag |= bit;
    return flag;
}

}  // namespace ZKSmartZkg
