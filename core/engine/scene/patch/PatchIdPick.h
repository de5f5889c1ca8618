#pragma once

// The id render: the view drawn once more with the patch materials writing
// their instance ids as colours, read under the pointer.
#include <cstdint>
#include <vector>

#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "platform/engine/Image.h"

namespace ZKSmartUnigine {

// R + 256 G + 65536 B of a pixel an id-mode surface wrote (alpha 255); 0 for
// anything else, the cleared background included, so it never names an instance.
std::int32_t DecodePatchId(const Unigine::Image::Pixel& pixel);

// Renders the current player's view at the GUI's size with every table's
// material in id output, then appends the nine ids of the 3 x 3 block around
// the window pixel (x, y), dx outer and dy inner; neighbours outside the image
// are read at the nearest border pixel. Nothing is appended without a player
// or a GUI size.
void PickPatchIdsAtScreen(std::int32_t x, std::int32_t y, std::vector<CZKUNPatchTable*> tables,
                          std::vector<std::int32_t>& ids);

}  // namespace ZKSmartUnigine
