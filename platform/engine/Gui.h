#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"

namespace Unigine {

class Widget;

// A GUI surface: the main one is the app's size. Its mouse is the app's,
// top-left origin; the button mask is copied each frame and may be rewritten.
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
    static Ptr<Gui> get();

    int getWidth() const;
    int getHeight() const;
    int getMouseX() const;
    int getMouseY() const;
    void setMouseButton(int button) { mouseButton_ = button; }
    int getMouseButton() const { return mouseButton_; }
    void setMouseCursor(int cursor) { mouseCursor_ = cursor; }
    int getMouseCursor() const { return mouseCursor_; }

    int addChild(const Ptr<Widget>& widget, int flags = 0);
    int removeChild(const Ptr<Widget>& widget);
    int getNumChildren() const;
    Ptr<Widget> getChild(int num) const;

    // Takes the frame's button mask from the app.
    void update();

private:
    Gui() = default;
    struct Child {
        Ptr<Widget> widget;
        int flags;
    };
    void prune() const;
    mutable std::vector<Child> children_;
    int mouseButton_ = 0;
    int mouseCursor_ = 0;
};

class Widget : public detail::SelfHandle {
public:
    virtual ~Widget() = default;
    Ptr<Gui> getGui() const { return gui_; }
    void setWidth(int width) { width_ = width; }
    int getWidth() const { return width_; }
    void setHeight(int height) { height_ = height; }
    int getHeight() const { return height_; }
    // Offset from the place the alignment gives.
    void setPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }
    int getPositionX() const { return x_; }
    int getPositionY() const { return y_; }
    // The GUI mouse relative to this widget.
    int getMouseX() const;
    int getMouseY() const;

protected:
    explicit Widget(const Ptr<Gui>& gui);

private:
    Ptr<Gui> gui_;
    int width_ = 0, height_ = 0;
    int x_ = 0, y_ = 0;
};

// Free drawing of polygons, lines and texts placed by a transform (item points
// to pixels). A polygon without indices is a fan; its front is clockwise in
// pixels (y down), and back faces are neither drawn nor hit unless two-sided.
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
    // Texture coordinates of the last point.
    void setPolygonTexCoord(int polygon, const Math::vec2& texcoord);
    void addPolygonIndex(int polygon, int index);
    void setPolygonColor(int polygon, const Math::vec4& color);
    Math::vec4 getPolygonColor(int polygon) const;
    void setPolygonTexture(int polygon, const char* path);
    void setPolygonTwoSided(int polygon, int twoSided);
    void setPolygonOrder(int polygon, int order);
    int getNumPolygons() const { return int(polygons_.size()); }
    // The polygon drawn on top at pixel (x, y): highest order, then newest; -1 when none.
    int getPolygonIntersection(int x, int y) const;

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
    };
    Polygon* polygonAt(int polygon, const char* what);
    bool covers(const Polygon& polygon, const Math::vec2& pixel) const;

    Math::mat4 transform_;
    std::map<int, Polygon> polygons_;
    int nextPolygon_ = 0;
};

}  // namespace Unigine
