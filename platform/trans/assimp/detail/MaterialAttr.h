#pragma once

#include "platform/trans/assimp/detail/TextureStreams.h"
#include "platform/zkg/SZKLGZkgAttr.h"

struct aiMaterial;

namespace ZKSmartTrans {
namespace detail {

// The attribute of a material: diffuse colour with the opacity as alpha, the
// PBR base colour, metalness and roughness where the material has them, the
// diffuse, normal and emissive textures (entered in `textures`; one that cannot
// be read is left out), one-sidedness and emission.
ZKSmartZkg::SZKLGZkgAttr MaterialAttr(const aiMaterial& material, TextureStreams& textures);

}  // namespace detail
}  // namespace ZKSmartTrans
