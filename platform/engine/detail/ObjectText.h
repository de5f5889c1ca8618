#pragma once

#include <string>

#include "platform/engine/Objects.h"

namespace Unigine {

// Text standing in the world, centred on the node in its x-y plane, facing +z;
// one surface "text" (text_base, intersection mask 8) over the text's extent:
// the font size per line, as wide as the font's glyphs at that height.
class ObjectText : public Object {
public:
    static Ptr<ObjectText> create();
    static Ptr<ObjectText> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectText>(); }

    void setText(const char* text) {
        text_ = text ? text : "";
        boundsChanged();
    }
    const char* getText() const { return text_.c_str(); }
    void setFontName(const char* name) { fontName_ = name ? name : ""; }
    const char* getFontName() const { return fontName_.c_str(); }
    // Pixels of the glyph images.
    void setFontResolution(int resolution) { fontResolution_ = resolution; }
    int getFontResolution() const { return fontResolution_; }
    // World units per line.
    void setFontSize(float size) {
        fontSize_ = size;
        boundsChanged();
    }
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Math::vec4& color) { color_ = color; }
    Math::vec4 getTextColor() const { return color_; }
    void setFontOutline(int outline) { outline_ = outline; }
    int getFontOutline() const { return outline_; }

    Math::BoundBox getBoundBox(int surface) const override;
    using Object::getBoundBox;
    // The quad of the text's extent, drawn blended with the rasterised text.
    detail::DrawGeometry getDrawGeometry() const override;
    // Adds text, font, font_resolution, font_size, font_outline and color.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    ObjectText();
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    const char* getDefaultMaterialName() const override { return "text_base"; }
    int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                         Math::vec3* normal, int* index, int* instance) const override;

private:
    // Width and height of the text in world units (0 for no text).
    Math::vec2 extent() const;

    std::string text_;
    std::string fontName_;
    int fontResolution_ = 32;
    float fontSize_ = 1.0f;
    Math::vec4 color_{1, 1, 1, 1};
    int outline_ = 0;
    mutable detail::QuadGeometry quad_;
};

}  // namespace Unigine
