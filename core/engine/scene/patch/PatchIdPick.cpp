/*
 * Finds which instances lie under a window position by rendering their ids as colours and decoding
 * the pixels. The tables' select mode goes on before the render and off straight after it, ahead
 * of the failure check, so a failed render leaves no table in id output. The image is shared by
 * all calls and is read before the next render draws over it.
 */
#include "core/engine/scene/patch/PatchIdPick.h"

#include <algorithm>

#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Render.h"

using Unigine::Image;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

constexpr int kIdModeOn = 0;
constexpr int kIdModeOff = -1;
// The id render of Render::renderImage2D.
constexpr int kIdRenderSkip = -1;

// Every id render of the process draws into this one image.
const Ptr<Image>& PickImage() {
    static const Ptr<Image> image = Image::create();
    return image;
}

}  // namespace

std::int32_t DecodePatchId(const Image::Pixel& pixel) {
    if (pixel.i[3] != 255) return 0;
    // Red is the lowest byte: (112, 17, 1) gives 112 + 4352 + 65536 = 70000.
    return pixel.i[0] + 256 * pixel.i[1] + 65536 * pixel.i[2];
}

void PickPatchIdsAtScreen(std::int32_t x, std::int32_t y, std::vector<CZKUNPatchTable*> tables,
                          std::vector<std::int32_t>& ids) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    const int width = Unigine::Gui::get()->getWidth();
    const int height = Unigine::Gui::get()->getHeight();
    // This return comes before any table is switched, so there is no select mode to undo.
    if (!player || width <= 0 || height <= 0) {
        Unigine::Log::error("PickPatchIdsAtScreen(): no player or window to render\n");
        return;
    }
    for (CZKUNPatchTable* table : tables)
        if (table) table->SetSelectMode(kIdModeOn);
    const Ptr<Image>& image = PickImage();
    const int rendered = Unigine::Render::get()->renderImage2D(player->getCamera(), image, width, height, 0,
                                                               kIdRenderSkip);
    for (CZKUNPatchTable* table : tables)
        if (table) table->SetSelectMode(kIdModeOff);
    if (!rendered || image->getWidth() <= 0 || image->getHeight() <= 0) {
        Unigine::Log::error("PickPatchIdsAtScreen(): the id render failed\n");
        return;
    }
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // Clamping keeps nine entries at an edge: for x = -3 the columns -4, -3 and -2 all
            // read column 0.
            const int px = std::clamp(x + dx, 0, image->getWidth() - 1);
            const int py = std::clamp(y + dy, 0, image->getHeight() - 1);
            ids.push_back(DecodePatchId(image->get2D(px, py)));
        }
}

}  // namespace ZKSmartUnigine
