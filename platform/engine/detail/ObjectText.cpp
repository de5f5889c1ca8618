#include <algorithm>
#include <cmath>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/KindXml.h"

namespace Unigine {

namespace {

constexpr int TEXT_INTERSECTION_MASK = 8;

// Code points of the longest line and the number of lines.
void measure(const std::string& text, int& longest, int& lines) {
    longest = 0;
    lines = 1;
    int current = 0;
    for (const unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else if ((c & 0xc0) != 0x80) {
            longest = std::max(longest, ++current);
        }
    }
}

}  // namespace

ObjectText::ObjectText() : Object(OBJECT_TEXT) {}

Ptr<ObjectText> ObjectText::create() {
    Ptr<ObjectText> text = Ptr<ObjectText>::adopt(new ObjectText);
    text->resetSurfaces({"text"});
    text->setIntersectionMask(TEXT_INTERSECTION_MASK, 0);
    return text;
}

Math::BoundBox ObjectText::getBoundBox(int surface) const {
    if (surface != 0 || text_.empty()) return {};
    int longest = 0, lines = 0;
    measure(text_, longest, lines);
    const float halfWidth = 0.25f * fontSize_ * float(longest), halfHeight = 0.5f * fontSize_ * float(lines);
    return {Math::vec3(-halfWidth, -halfHeight, 0), Math::vec3(halfWidth, halfHeight, 0)};
}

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
