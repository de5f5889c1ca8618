#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/Image.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/detail/GuiDrawList.h"

namespace Unigine {

class Widget;

namespace detail {

// Placement of a widget in GUI pixels, top-left origin.
struct WidgetRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Widgets held with their alignment flags, in the order they were added.
class WidgetList {
public:
    struct Child {
        Ptr<Widget> widget;
        int flags;
    };
    // Refuses empty handles, widgets already held and holder (or a box holding it).
    int add(const Ptr<Widget>& widget, int flags, const Widget* holder, const char* what);
    int remove(const Ptr<Widget>& widget);
    int size() const;
    Ptr<Widget> at(int num, const char* what) const;
    // Destroyed widgets dropped.
    const std::vector<Child>& children() const;
    // The topmost widget taking input at (x, y): later children above earlier
    // ones, background children below all others.
    Widget* inputAt(int x, int y) const;
    // What the widgets draw, in the same stacking: background children first.
    void draw(GuiDrawList& list) const;

private:
    mutable std::vector<Child> children_;
};

}  // namespace detail

// A GUI surface: the main one is the app's size and its mouse is the app's;
// an ObjectGui's has the object's screen size and the mouse where the player's
// ray meets the object. Top-left origin; the button mask is copied each frame
// and may be rewritten. A press over a widget that takes input gives it the
// focus and grabs the mouse until every button is up.
class Gui : public detail::SelfHandle {
public:
    enum {
        ALIGN_CENTER = 1,
        ALIGN_LEFT = 2,
        ALIGN_RIGHT = 4,
        ALIGN_TOP = 8,
        ALIGN_BOTTOM = 16,
        ALIGN_EXPAND = 32,
        ALIGN_OVERLAP = 64,
        ALIGN_BACKGROUND = 128,
    };
    enum {
        CURSOR_ARROW = 0,
        CURSOR_MOVE = 8,
        CURSOR_ROTATE = 9,
        CURSOR_SCALE = 10,
    };
    static Ptr<Gui> get();

    int getWidth() const;
    int getHeight() const;
    int getMouseX() const;
    int getMouseY() const;
    void setMouseButton(int button) { mouseButton_ = button; }
    int getMouseButton() const { return mouseButton_; }
    int getMouseGrab() const { return mouseGrab_ ? 1 : 0; }
    // The widget the last press landed on; empty when it missed every widget.
    Ptr<Widget> getFocus() const;
    void setMouseCursor(int cursor) { mouseCursor_ = cursor; }
    int getMouseCursor() const { return mouseCursor_; }
    // Font file below the data path; "" = the engine's font.
    void setFont(const char* name) { font_ = name ? name : ""; }
    const char* getFont() const { return font_.c_str(); }

    // Children are placed by their flags: left, right or centred across,
    // top, bottom or centred down (neither = left, top), offset by their
    // position; expanded ones fill the GUI.
    int addChild(const Ptr<Widget>& widget, int flags = 0);
    int removeChild(const Ptr<Widget>& widget);
    int getNumChildren() const { return children_.size(); }
    Ptr<Widget> getChild(int num) const { return children_.at(num, "Gui::getChild"); }

    // Places every widget.
    void arrange();
    // Takes the frame's button mask from the app; a press sets the focus.
    void update();
    // Places every widget and lists what they draw.
    void draw(detail::GuiDrawList& list);

private:
    friend class ObjectGui;
    Gui() = default;
    void takeButtons(int buttons);

    // Size and mouse of an ObjectGui's GUI; the main one's are the app's.
    bool ownSurface_ = false;
    int width_ = 0, height_ = 0;
    int mouseX_ = -1, mouseY_ = -1;
    detail::WidgetList children_;
    int mouseButton_ = 0;
    int appButtons_ = 0;
    bool mouseGrab_ = false;
    Ptr<Widget> focus_;
    int mouseCursor_ = CURSOR_ARROW;
    std::string font_;
};

class Widget : public detail::SelfHandle {
public:
    virtual ~Widget() = default;
    Ptr<Gui> getGui() const { return gui_; }
    // At least the widget's content size (boxes and labels) when that is larger.
    void setWidth(int width) { width_ = width; }
    int getWidth() const;
    void setHeight(int height) { height_ = height; }
    int getHeight() const;
    // Offset from the place the alignment gives.
    void setPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }
    int getPositionX() const { return x_; }
    int getPositionY() const { return y_; }
    // The GUI mouse relative to this widget's top-left corner.
    int getMouseX() const;
    int getMouseY() const;

protected:
    explicit Widget(const Ptr<Gui>& gui);
    virtual int getContentWidth() const { return 0; }
    virtual int getContentHeight() const { return 0; }
    // Whether a press on the widget gives it the focus.
    virtual bool takesInput() const { return false; }
    // The topmost widget taking input at (x, y) within this one.
    virtual Widget* inputAt(int x, int y);
    // Whether this widget is widget or holds it.
    virtual bool holds(const Widget* widget) const { return widget == this; }
    // Takes its place and places what it holds.
    virtual void place(const detail::WidgetRect& rect) { rect_ = rect; }
    // Adds what it draws at its place.
    virtual void draw(detail::GuiDrawList&) const {}
    const detail::WidgetRect& getRect() const { return rect_; }

private:
    friend class Gui;
    friend class detail::WidgetList;
    friend class WidgetBox;
    Ptr<Gui> gui_;
    int width_ = 0, height_ = 0;
    int x_ = 0, y_ = 0;
    detail::WidgetRect rect_;
};

// A row (horizontal) or a column of widgets, with space pixels before, between
// and after them and padding inside the border. Across the row children are
// centred unless aligned or expanded; overlap children stack at the start
// without taking room.
class WidgetBox : public Widget {
public:
    int addChild(const Ptr<Widget>& widget, int flags = 0);
    int removeChild(const Ptr<Widget>& widget);
    int getNumChildren() const { return children_.size(); }
    Ptr<Widget> getChild(int num) const { return children_.at(num, "WidgetBox::getChild"); }
    void setSpace(int x, int y);
    int getSpaceX() const { return spaceX_; }
    int getSpaceY() const { return spaceY_; }
    void setPadding(int padding) { padding_ = padding; }
    int getPadding() const { return padding_; }

protected:
    WidgetBox(const Ptr<Gui>& gui, int x, int y, bool horizontal);
    int getContentWidth() const override;
    int getContentHeight() const override;
    Widget* inputAt(int x, int y) override;
    bool holds(const Widget* widget) const override;
    void place(const detail::WidgetRect& rect) override;
    void draw(detail::GuiDrawList& list) const override;

private:
    // Size along the row (along = true) or across it.
    int contentSize(bool along) const;

    detail::WidgetList children_;
    bool horizontal_;
    int spaceX_ = 0, spaceY_ = 0;
    int padding_ = 0;
};

class WidgetHBox : public WidgetBox {
public:
    static Ptr<WidgetHBox> create(const Ptr<Gui>& gui, int x = 0, int y = 0);

private:
    WidgetHBox(const Ptr<Gui>& gui, int x, int y) : WidgetBox(gui, x, y, true) {}
};

class WidgetVBox : public WidgetBox {
public:
    static Ptr<WidgetVBox> create(const Ptr<Gui>& gui, int x = 0, int y = 0);

private:
    WidgetVBox(const Ptr<Gui>& gui, int x, int y) : WidgetBox(gui, x, y, false) {}
};

// A text in a font (below the data path; "" = the GUI's), sized to the text.
class WidgetLabel : public Widget {
public:
    static Ptr<WidgetLabel> create(const Ptr<Gui>& gui, const char* text = "");

    void setText(const char* text) { text_ = text ? text : ""; }
    const char* getText() const { return text_.c_str(); }
    void setFont(const char* name) { font_ = name ? name : ""; }
    const char* getFont() const { return font_.c_str(); }
    void setFontRich(int rich) { fontRich_ = rich; }
    int getFontRich() const { return fontRich_; }
    void setFontSize(int size) { fontSize_ = size; }
    int getFontSize() const { return fontSize_; }
    void setFontHSpacing(int spacing) { fontHSpacing_ = spacing; }
    int getFontHSpacing() const { return fontHSpacing_; }
    void setFontVSpacing(int spacing) { fontVSpacing_ = spacing; }
    int getFontVSpacing() const { return fontVSpacing_; }
    void setFontOutline(int outline) { fontOutline_ = outline; }
    int getFontOutline() const { return fontOutline_; }
    void setFontColor(const Math::vec4& color) { fontColor_ = color; }
    const Math::vec4& getFontColor() const { return fontColor_; }
    void setFontWrap(int wrap) { fontWrap_ = wrap; }
    int getFontWrap() const { return fontWrap_; }
    // Gui alignment flags of the text within the label.
    void setTextAlign(int align) { textAlign_ = align; }
    int getTextAlign() const { return textAlign_; }

protected:
    int getContentWidth() const override;
    int getContentHeight() const override;
    void draw(detail::GuiDrawList& list) const override;

private:
    WidgetLabel(const Ptr<Gui>& gui, const char* text);
    std::string fontFile() const;

    std::string text_;
    std::string font_;
    int fontRich_ = 0;
    int fontSize_;
    int fontHSpacing_ = 0;
    int fontVSpacing_ = 0;
    int fontOutline_ = 0;
    Math::vec4 fontColor_{1, 1, 1, 1};
    int fontWrap_ = 0;
    int textAlign_ = 0;
};

// Free drawing of polygons, lines and texts placed by a transform (item points
// to pixels, divided by w so that a projection draws them in perspective). A polygon without indices is a
// fan; its front is clockwise in pixels (y down), and back faces are neither drawn nor hit unless two-sided.
// Items of each kind have their own ids; bad ids are logged.
class WidgetCanvas : public Widget {
public:
    static Ptr<WidgetCanvas> create(const Ptr<Gui>& gui);

    void setTransform(const Math::mat4& transform) { transform_ = transform; }
    const Math::mat4& getTransform() const { return transform_; }

    // A new polygon's id (-1 on failure).
    int addPolygon(int order = 0);
    void removePolygon(int polygon);
    void clearPolygonPoints(int polygon);
    int addPolygonPoint(int polygon, const Math::vec3& point);
    int getNumPolygonPoints(int polygon) const;
    Math::vec3 getPolygonPoint(int polygon, int num) const;
    // Texture coordinates of the last point.
    void setPolygonTexCoord(int polygon, const Math::vec2& texcoord);
    void addPolygonIndex(int polygon, int index);
    void setPolygonColor(int polygon, const Math::vec4& color);
    Math::vec4 getPolygonColor(int polygon) const;
    void setPolygonTexture(int polygon, const char* path);
    const char* getPolygonTexture(int polygon) const;
    // The image wins over the texture path.
    void setPolygonImage(int polygon, const Ptr<Image>& image);
    Ptr<Image> getPolygonImage(int polygon) const;
    void setPolygonTwoSided(int polygon, int twoSided);
    void setPolygonOrder(int polygon, int order);
    int getPolygonOrder(int polygon) const;
    int getNumPolygons() const { return int(polygons_.size()); }
    // The polygon drawn on top at the canvas point (x, y), edges included (a pixel's corner, as callers
    // round positions to the nearest point): highest order, then newest; -1 when none.
    int getPolygonIntersection(int x, int y) const;

    // A new line's id: a strip through its points.
    int addLine(int order = 0);
    void removeLine(int line);
    void clearLinePoints(int line);
    int addLinePoint(int line, const Math::vec3& point);
    int getNumLinePoints(int line) const;
    Math::vec3 getLinePoint(int line, int num) const;
    void setLineColor(int line, const Math::vec4& color);
    Math::vec4 getLineColor(int line) const;
    void setLineOrder(int line, int order);
    int getLineOrder(int line) const;
    int getNumLines() const { return int(lines_.size()); }

    // A new text's id; a text is drawn at its position through the canvas
    // transform and then its own, in the GUI's font.
    int addText(int order = 0);
    void removeText(int text);
    void setTextText(int text, const char* str);
    const char* getTextText(int text) const;
    void setTextPosition(int text, const Math::vec2& position);
    Math::vec2 getTextPosition(int text) const;
    void setTextColor(int text, const Math::vec4& color);
    Math::vec4 getTextColor(int text) const;
    void setTextTransform(int text, const Math::mat4& transform);
    Math::mat4 getTextTransform(int text) const;
    void setTextSize(int text, int size);
    int getTextSize(int text) const;
    void setTextOrder(int text, int order);
    int getTextOrder(int text) const;
    // Size of the text in pixels, before any transform.
    int getTextWidth(int text) const;
    int getTextHeight(int text) const;
    int getNumTexts() const { return int(texts_.size()); }

protected:
    bool takesInput() const override { return true; }
    void draw(detail::GuiDrawList& list) const override;

private:
    explicit WidgetCanvas(const Ptr<Gui>& gui) : Widget(gui) {}
    struct Polygon {
        int order = 0;
        bool twoSided = false;
        std::vector<Math::vec3> points;
        std::vector<Math::vec2> texcoords;
        std::vector<int> indices;
        Math::vec4 color{1, 1, 1, 1};
        std::string texture;
        Ptr<Image> image;
    };
    struct Line {
        int order = 0;
        std::vector<Math::vec3> points;
        Math::vec4 color{1, 1, 1, 1};
    };
    struct Text {
        int order = 0;
        std::string text;
        Math::vec2 position;
        Math::vec4 color{1, 1, 1, 1};
        Math::mat4 transform;
        int size = 0;
    };
    // The polygon's points in pixels and the index triples of its triangles that
    // are drawn: well formed, not degenerate, front facing unless two-sided.
    std::vector<int> drawnTriangles(const Polygon& polygon, std::vector<Math::vec2>& points) const;
    bool covers(const Polygon& polygon, const Math::vec2& point) const;
    std::string fontFile() const;

    Math::mat4 transform_;
    std::map<int, Polygon> polygons_;
    std::map<int, Line> lines_;
    std::map<int, Text> texts_;
    int nextPolygon_ = 0, nextLine_ = 0, nextText_ = 0;
};

}  // namespace Unigine
