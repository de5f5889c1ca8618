#pragma once

#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/detail/GuiFont.h"

namespace Unigine {
namespace detail {

// One thing a GUI draws, in GUI pixels (top-left origin, y down).
struct GuiDrawItem {
    enum Kind { TRIANGLES, LINES, TEXT };
    Kind kind = TRIANGLES;
    // Triangles: three points each, with a texture coordinate per point; lines: two points per segment.
    std::vector<Math::vec2> points;
    std::vector<Math::vec2> texcoords;
    Math::vec4 color{1, 1, 1, 1};
    std::string texture;  // a file below the data path, "" = none
    Ptr<Image> image;     // wins over the texture
    // A text: its box (0, 0)-(width, height) in text pixels goes through transform.
    std::string text;
    std::string font;
    int size = 0;
    TextSpacing spacing;
    bool outline = false;  // a dark pixel ring around the glyphs
    Math::mat4 transform;
};

// What a GUI draws, bottom first.
using GuiDrawList = std::vector<GuiDrawItem>;

}  // namespace detail
}  // namespace Unigine
