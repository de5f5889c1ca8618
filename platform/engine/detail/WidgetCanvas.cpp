/*
 * Keeps polygons, lines and texts in maps keyed by integer id and turns them into draw items in
 * screen pixels. Callers add an item, then edit it by its id; an edit with an unknown id is logged
 * and ignored, while a getter quietly answers with a default. Points stay as given until draw() or
 * a hit test puts them through transform_. Both work from drawnTriangles(), so a polygon is hit
 * just where its triangles are drawn.
 */
#include <algorithm>
#include <limits>

#include "platform/engine/Gui.h"
#include "platform/engine/detail/GuiFont.h"

namespace Unigine {

namespace {

// Twice the signed area of triangle abc in pixels: positive when clockwise on screen (y down).
float clockwiseArea(const Math::vec2& a, const Math::vec2& b, const Math::vec2& c) {
    // For a (0,0), b (10,0), c (10,10) this is 10 * 10 - 10 * 0 = 100: right, then down, so
    // clockwise.
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// The point must lie on the inner side of all three edges. The sign of area, which must not be
// zero, lets either winding pass, and points exactly on an edge count as inside.
bool insideTriangle(const Math::vec2& p, const Math::vec2& a, const Math::vec2& b, const Math::vec2& c,
                    float area) {
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    return sign * clockwiseArea(a, b, p) >= 0.0f && sign * clockwiseArea(b, c, p) >= 0.0f &&
           sign * clockwiseArea(c, a, p) >= 0.0f;
}

// An item point through the transform, divided by w (projective transforms place items in perspective).
Math::vec2 pixelOf(const Math::mat4& transform, const Math::vec3& point) {
    const Math::vec4 p = transform * Math::vec4(point.x, point.y, point.z, 1.0f);
    // A w of zero cannot be divided by, so such a point keeps its plain x and y.
    return p.w != 0.0f ? Math::vec2(p.x / p.w, p.y / p.w) : Math::vec2(p.x, p.y);
}

// The item of that id, or null (logged as a call of what).
template <class Item>
Item* itemAt(std::map<int, Item>& items, int id, const char* what) {
    const auto found = items.find(id);
    if (found != items.end()) return &found->second;
    Log::error("WidgetCanvas::%s(): no item %d", what, id);
    return nullptr;
}

// A field of the item of that id, or the field's default when there is none.
template <class Item, class T>
T fieldOf(const std::map<int, Item>& items, int id, T Item::*field) {
    const auto found = items.find(id);
    // The result is returned by value, so nothing refers into the temporary Item. Unlike itemAt(),
    // a missing id is not logged.
    return found == items.end() ? Item().*field : found->second.*field;
}

// Ids only count up, so the id of a removed item is not handed out again. At the largest int it
// returns -1 and adds nothing, which keeps next from overflowing.
template <class Item>
int addItem(std::map<int, Item>& items, int& next, int order) {
    if (next == std::numeric_limits<int>::max()) return -1;
    items[next].order = order;
    return next++;
}

// An unknown id and a num outside the list both give a default point, without logging.
template <class Item>
Math::vec3 pointOf(const std::map<int, Item>& items, int id, int num) {
    const auto found = items.find(id);
    if (found == items.end() || num < 0 || size_t(num) >= found->second.points.size()) return {};
    return found->second.points[size_t(num)];
}

}  // namespace

Ptr<WidgetCanvas> WidgetCanvas::create(const Ptr<Gui>& gui) {
    return Ptr<WidgetCanvas>::adopt(new WidgetCanvas(gui));
}

int WidgetCanvas::addPolygon(int order) {
    return addItem(polygons_, nextPolygon_, order);
}

// The lookup comes first only so that an unknown id gets logged.
void WidgetCanvas::removePolygon(int polygon) {
    if (itemAt(polygons_, polygon, "removePolygon")) polygons_.erase(polygon);
}

// The three lists go together: texcoords must match points one for one, and old indices would name
// points that are gone. Colour, texture and order stay.
void WidgetCanvas::clearPolygonPoints(int polygon) {
    if (Polygon* found = itemAt(polygons_, polygon, "clearPolygonPoints")) {
        found->points.clear();
        found->texcoords.clear();
        found->indices.clear();
    }
}

// Each point brings a default texcoord, because draw() reads texcoords by point number. Returns
// the number of the point, as addPolygonIndex() takes it, or -1 for an unknown polygon.
int WidgetCanvas::addPolygonPoint(int polygon, const Math::vec3& point) {
    Polygon* found = itemAt(polygons_, polygon, "addPolygonPoint");
    if (!found) return -1;
    found->points.push_back(point);
    found->texcoords.emplace_back();
    return int(found->points.size()) - 1;
}

// Sets the texcoord of the point added last, so call it right after addPolygonPoint(). Without
// points it does nothing.
void WidgetCanvas::setPolygonTexCoord(int polygon, const Math::vec2& texcoord) {
    Polygon* found = itemAt(polygons_, polygon, "setPolygonTexCoord");
    if (found && !found->texcoords.empty()) found->texcoords.back() = texcoord;
}

// The index is stored unchecked, so indices may come before their points; drawnTriangles() skips
// triangles that name a missing point.
void WidgetCanvas::addPolygonIndex(int polygon, int index) {
    if (Polygon* found = itemAt(polygons_, polygon, "addPolygonIndex")) found->indices.push_back(index);
}

void WidgetCanvas::setPolygonColor(int polygon, const Math::vec4& color) {
    if (Polygon* found = itemAt(polygons_, polygon, "setPolygonColor")) found->color = color;
}

Math::vec4 WidgetCanvas::getPolygonColor(int polygon) const {
    return fieldOf(polygons_, polygon, &Polygon::color);
}

int WidgetCanvas::getNumPolygonPoints(int polygon) const {
    return int(fieldOf(polygons_, polygon, &Polygon::points).size());
}

Math::vec3 WidgetCanvas::getPolygonPoint(int polygon, int num) const {
    return pointOf(polygons_, polygon, num);
}

// The pointer leads into the stored string and holds until the texture is set again or the polygon
// removed. fieldOf() would not do here: its copy would be gone on return.
const char* WidgetCanvas::getPolygonTexture(int polygon) const {
    const auto found = polygons_.find(polygon);
    return found == polygons_.end() ? "" : found->second.texture.c_str();
}

void WidgetCanvas::setPolygonImage(int polygon, const Ptr<Image>& image) {
    if (Polygon* found = itemAt(polygons_, polygon, "setPolygonImage")) found->image = image;
}

Ptr<Image> WidgetCanvas::getPolygonImage(int polygon) const {
    return fieldOf(polygons_, polygon, &Polygon::image);
}

int WidgetCanvas::getPolygonOrder(int polygon) const {
    return fieldOf(polygons_, polygon, &Polygon::order);
}

// A null path is stored as an empty string, since a std::string cannot be assigned from null.
void WidgetCanvas::setPolygonTexture(int polygon, const char* path) {
    if (Polygon* found = itemAt(polygons_, polygon, "setPolygonTexture")) found->texture = path ? path : "";
}

void WidgetCanvas::setPolygonTwoSided(int polygon, int twoSided) {
    if (Polygon* found = itemAt(polygons_, polygon, "setPolygonTwoSided")) found->twoSided = twoSided != 0;
}

void WidgetCanvas::setPolygonOrder(int polygon, int order) {
    if (Polygon* found = itemAt(polygons_, polygon, "setPolygonOrder")) found->order = order;
}

// Fills points with the pixel position of every polygon point and returns indices into it, three
// per triangle, for the triangles that show. Positions are relative to the widget's corner.
std::vector<int> WidgetCanvas::drawnTriangles(const Polygon& polygon, std::vector<Math::vec2>& points) const {
    points.clear();
    for (const Math::vec3& point : polygon.points) points.push_back(pixelOf(transform_, point));
    std::vector<int> triangles = polygon.indices;
    // Without indices the points form a fan around point 0: four points give 0,1,2 and 0,2,3.
    // Writing i + 1 < size also keeps an empty list from wrapping below zero.
    if (triangles.empty())
        for (size_t i = 1; i + 1 < points.size(); ++i)
            triangles.insert(triangles.end(), {0, int(i), int(i + 1)});
    std::vector<int> drawn;
    // One or two indices left over at the end are ignored: seven indices make two triangles.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || size_t(std::max({a, b, c})) >= points.size()) continue;
        const float area = clockwiseArea(points[size_t(a)], points[size_t(b)], points[size_t(c)]);
        // The winding is judged after the transform, so a mirroring transform swaps which side
        // shows. Triangles without area go too, as insideTriangle() needs a sign.
        if (area == 0.0f || (area < 0.0f && !polygon.twoSided)) continue;
        drawn.insert(drawn.end(), {a, b, c});
    }
    return drawn;
}

bool WidgetCanvas::covers(const Polygon& polygon, const Math::vec2& point) const {
    std::vector<Math::vec2> points;
    const std::vector<int> triangles = drawnTriangles(polygon, points);
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Math::vec2 &a = points[size_t(triangles[t])], &b = points[size_t(triangles[t + 1])],
                         &c = points[size_t(triangles[t + 2])];
        if (insideTriangle(point, a, b, c, clockwiseArea(a, b, c))) return true;
    }
    return false;
}

// Takes x and y relative to the widget's corner, which draw() adds but this does not. Returns the
// topmost polygon there, or -1; lines and texts are not tested.
int WidgetCanvas::getPolygonIntersection(int x, int y) const {
    const Math::vec2 point{float(x), float(y)};
    int best = -1;
    for (const auto& [id, polygon] : polygons_) {
        if (!covers(polygon, point)) continue;
        // The map runs through rising ids, so >= lets the later polygon win a tie, as it is drawn
        // on top: with ids 3 and 4 both at order 0, the answer is 4.
        if (best < 0 || polygon.order >= polygons_.at(best).order) best = id;
    }
    return best;
}

// Lines count their ids apart from polygons and texts, so the same number can name one of each.
int WidgetCanvas::addLine(int order) {
    return addItem(lines_, nextLine_, order);
}

void WidgetCanvas::removeLine(int line) {
    if (itemAt(lines_, line, "removeLine")) lines_.erase(line);
}

void WidgetCanvas::clearLinePoints(int line) {
    if (Line* found = itemAt(lines_, line, "clearLinePoints")) found->points.clear();
}

// Returns the number of the point, or -1 for an unknown line. draw() joins each point to the one
// before it.
int WidgetCanvas::addLinePoint(int line, const Math::vec3& point) {
    Line* found = itemAt(lines_, line, "addLinePoint");
    if (!found) return -1;
    found->points.push_back(point);
    return int(found->points.size()) - 1;
}

int WidgetCanvas::getNumLinePoints(int line) const {
    return int(fieldOf(lines_, line, &Line::points).size());
}

Math::vec3 WidgetCanvas::getLinePoint(int line, int num) const {
    return pointOf(lines_, line, num);
}

void WidgetCanvas::setLineColor(int line, const Math::vec4& color) {
    if (Line* found = itemAt(lines_, line, "setLineColor")) found->color = color;
}

Math::vec4 WidgetCanvas::getLineColor(int line) const {
    return fieldOf(lines_, line, &Line::color);
}

void WidgetCanvas::setLineOrder(int line, int order) {
    if (Line* found = itemAt(lines_, line, "setLineOrder")) found->order = order;
}

int WidgetCanvas::getLineOrder(int line) const {
    return fieldOf(lines_, line, &Line::order);
}

int WidgetCanvas::addText(int order) {
    const int id = addItem(texts_, nextText_, order);
    // The check matters: texts_[-1] would create an item under that id.
    if (id >= 0) texts_[id].size = detail::DEFAULT_FONT_SIZE;
    return id;
}

void WidgetCanvas::removeText(int text) {
    if (itemAt(texts_, text, "removeText")) texts_.erase(text);
}

void WidgetCanvas::setTextText(int text, const char* str) {
    if (Text* found = itemAt(texts_, text, "setTextText")) found->text = str ? str : "";
}

// The pointer holds until the text is changed or removed.
const char* WidgetCanvas::getTextText(int text) const {
    const auto found = texts_.find(text);
    return found == texts_.end() ? "" : found->second.text.c_str();
}

void WidgetCanvas::setTextPosition(int text, const Math::vec2& position) {
    if (Text* found = itemAt(texts_, text, "setTextPosition")) found->position = position;
}

Math::vec2 WidgetCanvas::getTextPosition(int text) const {
    return fieldOf(texts_, text, &Text::position);
}

void WidgetCanvas::setTextColor(int text, const Math::vec4& color) {
    if (Text* found = itemAt(texts_, text, "setTextColor")) found->color = color;
}

Math::vec4 WidgetCanvas::getTextColor(int text) const {
    return fieldOf(texts_, text, &Text::color);
}

// Applies around the text's own origin, before the text is moved to its position.
void WidgetCanvas::setTextTransform(int text, const Math::mat4& transform) {
    if (Text* found = itemAt(texts_, text, "setTextTransform")) found->transform = transform;
}

Math::mat4 WidgetCanvas::getTextTransform(int text) const {
    return fieldOf(texts_, text, &Text::transform);
}

void WidgetCanvas::setTextSize(int text, int size) {
    if (Text* found = itemAt(texts_, text, "setTextSize")) found->size = size;
}

int WidgetCanvas::getTextSize(int text) const {
    return fieldOf(texts_, text, &Text::size);
}

void WidgetCanvas::setTextOrder(int text, int order) {
    if (Text* found = itemAt(texts_, text, "setTextOrder")) found->order = order;
}

int WidgetCanvas::getTextOrder(int text) const {
    return fieldOf(texts_, text, &Text::order);
}

std::string WidgetCanvas::fontFile() const {
    return getGui() ? getGui()->getFont() : "";
}

// Measures the string at its font size alone; neither the text's transform nor the canvas's
// counts, so a scaled text is drawn at another width.
int WidgetCanvas::getTextWidth(int text) const {
    const auto found = texts_.find(text);
    if (found == texts_.end()) return 0;
    return detail::measureText(fontFile(), found->second.size, found->second.text.c_str()).width;
}

int WidgetCanvas::getTextHeight(int text) const {
    const auto found = texts_.find(text);
    if (found == texts_.end()) return 0;
    return detail::measureText(fontFile(), found->second.size, found->second.text.c_str()).height;
}

void WidgetCanvas::draw(detail::GuiDrawList& list) const {
    // Items stack by order; within one order polygons, then lines, then texts, older first.
    struct Drawn {
        // kind is 0 for a polygon, 1 for a line and 2 for a text, which is also their stacking
        // within one order.
        int order, kind, id;
    };
    std::vector<Drawn> drawn;
    for (const auto& [id, polygon] : polygons_) drawn.push_back({polygon.order, 0, id});
    for (const auto& [id, line] : lines_) drawn.push_back({line.order, 1, id});
    for (const auto& [id, text] : texts_) drawn.push_back({text.order, 2, id});
    // The sort has to be stable: entries went in by rising id, and that order must survive among
    // equals. A text at 0, a polygon at 1 and a line at 0 come out as line, text, polygon.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return a.order != b.order ? a.order < b.order : a.kind < b.kind;
    });
    const Math::vec2 corner(float(getRect().x), float(getRect().y));
    for (const Drawn& d : drawn) {
        detail::GuiDrawItem item;
        if (d.kind == 0) {
            const Polygon& polygon = polygons_.at(d.id);
            std::vector<Math::vec2> points;
            // Points are written out per triangle, not shared: a fan of four points becomes six
            // entries.
            for (const int index : drawnTriangles(polygon, points)) {
                item.points.push_back(points[size_t(index)] + corner);
                item.texcoords.push_back(polygon.texcoords[size_t(index)]);
            }
            item.color = polygon.color;
            item.texture = polygon.texture;
            item.image = polygon.image;
        } else if (d.kind == 1) {
            const Line& line = lines_.at(d.id);
            item.kind = detail::GuiDrawItem::LINES;
            // Each neighbouring pair becomes a segment of its own, so three points give four
            // entries. The line is not closed, and a single point gives nothing.
            for (size_t i = 0; i + 1 < line.points.size(); ++i)
                for (const Math::vec3& point : {line.points[i], line.points[i + 1]})
                    item.points.push_back(pixelOf(transform_, point) + corner);
            item.color = line.color;
        } else {
            const Text& text = texts_.at(d.id);
            item.kind = detail::GuiDrawItem::TEXT;
            item.text = text.text;
            item.font = fontFile();
            item.size = text.size;
            item.color = text.color;
            // The canvas transform moves only the anchor; it does not scale or turn the letters,
            // which is left to the text's own transform.
            const Math::vec2 anchor = pixelOf(transform_, Math::vec3(text.position.x, text.position.y, 0.0f));
            item.transform =
                Math::translate(Math::vec3(anchor.x + corner.x, anchor.y + corner.y, 0.0f)) * text.transform;
        }
        // Drops items with nothing to show, such as a polygon whose triangles were all skipped or
        // an empty text.
        if (!item.points.empty() || !item.text.empty()) list.push_back(std::move(item));
    }
}

}  // namespace Unigine
