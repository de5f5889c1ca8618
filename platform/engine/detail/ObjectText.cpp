/*
 * Draws, measures, hit-tests and stores a block of text as a flat rectangle in the node's own z =
 * 0 plane. The size comes from extent(), which measures the rasterised glyphs and scales them to
 * world units. The bound box, the drawn quad and the segment test all derive from that size, so
 * they agree with each other. Saving, loading and copying work on the source fields alone, and the
 * size is worked out again from them whenever it is needed.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/GuiFont.h"
#include "platform/engine/detail/KindXml.h"

namespace Unigine {

namespace {

constexpr int TEXT_INTERSECTION_MASK = 8;

}  // namespace

ObjectText::ObjectText() : Object(OBJECT_TEXT) {}

Ptr<ObjectText> ObjectText::create() {
    Ptr<ObjectText> text = Ptr<ObjectText>::adopt(new ObjectText);
    text->resetSurfaces({"text"});
    // The mask is set on surface 0, so the surface list has to exist by now.
    text->setIntersectionMask(TEXT_INTERSECTION_MASK, 0);
    return text;
}

// Scales pixels so that each line is fontSize_ high. Two lines at size 0.5 measured as 80 x 64
// pixels give 0.5 * 2 / 64 = 1/64 unit per pixel, so 1.25 x 1. A trailing line break counts as one
// more line.
Math::vec2 ObjectText::extent() const {
    const detail::TextSize pixels = detail::measureText(fontName_, fontResolution_, text_.c_str());
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    const float lines = float(std::count(text_.begin(), text_.end(), '\n') + 1);
    const float unitsPerPixel = fontSize_ * lines / float(pixels.height);
    return {float(pixels.width) * unitsPerPixel, fontSize_ * lines};
}

Math::BoundBox ObjectText::getBoundBox(int surface) const {
    const Math::vec2 size = extent();
    if (surface != 0 || size.x <= 0.0f) return {};
    const Math::vec3 half(0.5f * size.x, 0.5f * size.y, 0.0f);
    return {Math::vec3(0, 0, 0) - half, half};
}

detail::DrawGeometry ObjectText::getDrawGeometry() const {
    const Math::vec2 size = extent();
    if (size.x <= 0.0f) return {};
    detail::DrawGeometry geometry = quad_.geometry(size.x, size.y);
    geometry.blended = true;
    return geometry;
}

// Cuts the segment with the plane z = 0: from z = 3 to z = -1, t = 3 / 4. A segment parallel to
// the plane is a miss, even one lying in it, which also avoids a division by zero. Hits count from
// both sides, but the normal is +z either way.
int ObjectText::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                 Math::vec3* normal, int* index, int*) const {
    const Math::BoundBox box = getBoundBox(surface);
    if (!box.isValid() || p0.z == p1.z) return 0;
    const float t = p0.z / (p0.z - p1.z);
    if (t < 0 || t > 1) return 0;
    const Math::vec3 at = p0 + (p1 - p0) * t;
    if (at.x < box.minimum.x || at.x > box.maximum.x || at.y < box.minimum.y || at.y > box.maximum.y) return 0;
    if (point) *point = Math::vec3(at.x, at.y, 0);
    if (normal) *normal = Math::vec3(0, 0, 1);
    if (index) *index = 0;
    return 1;
}

int ObjectText::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    xml->addChild("text")->setData(text_.c_str());
    xml->addChild("font")->setData(fontName_.c_str());
    xml->addChild("font_resolution")->setData(std::to_string(fontResolution_).c_str());
    xml->addChild("font_size")->setData(detail::formatDouble(fontSize_).c_str());
    xml->addChild("font_outline")->setData(std::to_string(outline_).c_str());
    xml->addChild("color")->setData(detail::formatVec4(color_).c_str());
    return 1;
}

bool ObjectText::loadKind(const Xml& xml) {
    // A child that is absent leaves its field as it was. Results are gathered with &= so that one
    // bad number doesn't keep the later fields from being read.
    bool whole = Object::loadKind(xml);
    if (const char* text = detail::childData(xml, "text")) text_ = text;
    if (const char* font = detail::childData(xml, "font")) fontName_ = font;
    if (const char* resolution = detail::childData(xml, "font_resolution"))
        whole &= detail::parseCount(resolution, fontResolution_);
    if (const char* outline = detail::childData(xml, "font_outline")) whole &= detail::parseCount(outline, outline_);
    if (const char* size = detail::childData(xml, "font_size")) whole &= detail::parseFloat(size, fontSize_);
    if (const char* color = detail::childData(xml, "color")) whole &= detail::parseFloats<4>(color, color_);
    return whole;
}

Ptr<Node> ObjectText::copyKind() const {
    // quad_ is left out: getDrawGeometry() passes it the current extent on each call.
    Ptr<ObjectText> copy = Ptr<ObjectText>::adopt(new ObjectText);
    copy->text_ = text_;
    copy->fontName_ = fontName_;
    copy->fontResolution_ = fontResolution_;
    copy->fontSize_ = fontSize_;
    copy->color_ = color_;
    copy->outline_ = outline_;
    copyObjectState(*copy);
    return copy;
}

}  // namespace Unigine
