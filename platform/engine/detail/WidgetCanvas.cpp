#include "platform/engine/Gui.h"

namespace Unigine {

namespace {

// Twice the signed area of triangle abc in pixels: positive when clockwise on screen (y down).
float clockwiseArea(const Math::vec2& a, const Math::vec2& b, const Math::vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

bool insideTriangle(const Math::vec2& p, const Math::vec2& a, const Math::vec2& b, const Math::vec2& c,
                    float area) {
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    return sign * clockwiseArea(a, b, p) >= 0.0f && sign * clockwiseArea(b, c, p) >= 0.0f &&
           sign * clockwiseArea(c, a, p) >= 0.0f;
}

}  // namespace

Ptr<WidgetCanvas> WidgetCanvas::create(const Ptr<Gui>& gui) {
    return Ptr<WidgetCanvas>::adopt(new WidgetCanvas(gui));
}

WidgetCanvas::Polygon* WidgetCanvas::polygonAt(int polygon, const char* what) {
    const auto found = polygons_.find(polygon);
    if (found != polygons_.end()) return &found->second;
    Log::error("WidgetCanvas::%s(): no polygon %d", what, polygon);
    return nullptr;
}

int WidgetCanvas::addPolygon(int order) {
    polygons_[nextPolygon_].order = order;
    return nextPolygon_++;
}

void WidgetCanvas::removePolygon(int polygon) {
    if (polygonAt(polygon, "removePolygon")) polygons_.erase(polygon);
}

void WidgetCanvas::clearPolygonPoints(int polygon) {
    if (Polygon* found = polygonAt(polygon, "clearPolygonPoints")) {
        found->points.clear();
        found->texcoords.clear();
        found->indices.clear();
    }
}

int WidgetCanvas::addPolygonPoint(int polygon, const Math::vec3& point) {
    Polygon* found = polygonAt(polygon, "addPolygonPoint");
    if (!found) return -1;
    found->points.push_back(point);
    found->texcoords.emplace_back();
    return int(found->points.size()) - 1;
}

void WidgetCanvas::setPolygonTexCoord(int polygon, const Math::vec2& texcoord) {
    Polygon* found = polygonAt(polygon, "setPolygonTexCoord");
    if (found && !found->texcoords.empty()) found->texcoords.back() = texcoord;
}

void WidgetCanvas::addPolygonIndex(int polygon, int index) {
    if (Polygon* found = polygonAt(polygon, "addPolygonIndex")) found->indices.push_back(index);
}

void WidgetCanvas::setPolygonColor(int polygon, const Math::vec4& color) {
    if (Polygon* found = polygonAt(polygon, "setPolygonColor")) found->color = color;
}

Math::vec4 WidgetCanvas::getPolygonColor(int polygon) const {
    const auto found = polygons_.find(polygon);
    return found == polygons_.end() ? Math::vec4() : found->second.color;
}

void WidgetCanvas::setPolygonTexture(int polygon, const char* path) {
    if (Polygon* found = polygonAt(polygon, "setPolygonTexture")) found->texture = path ? path : "";
}

void WidgetCanvas::setPolygonTwoSided(int polygon, int twoSided) {
    if (Polygon* found = polygonAt(polygon, "setPolygonTwoSided")) found->twoSided = twoSided != 0;
}

void WidgetCanvas::setPolygonOrder(int polygon, int order) {
    if (Polygon* found = polygonAt(polygon, "setPolygonOrder")) found->order = order;
}

bool WidgetCanvas::covers(const Polygon& polygon, const Math::vec2& pixel) const {
    std::vector<Math::vec2> points;
    for (const Math::vec3& point : polygon.points) {
        const Math::vec4 p = transform_ * Math::vec4(point.x, point.y, point.z, 1.0f);
        points.emplace_back(p.x, p.y);
    }
    std::vector<int> triangles = polygon.indices;
    if (triangles.empty())
        for (size_t i = 1; i + 1 < points.size(); ++i)
            triangles.insert(triangles.end(), {0, int(i), int(i + 1)});
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || size_t(std::max({a, b, c})) >= points.size()) continue;
        const float area = clockwiseArea(points[size_t(a)], points[size_t(b)], points[size_t(c)]);
        if (area == 0.0f || (area < 0.0f && !polygon.twoSided)) continue;
        if (insideTriangle(pixel, points[size_t(a)], points[size_t(b)], points[size_t(c)], area)) return true;
    }
    return false;
}

int WidgetCanvas::getPolygonIntersection(int x, int y) const {
    const Math::vec2 pixel(float(x) + 0.5f, float(y) + 0.5f);
    int best = -1;
    for (const auto& [id, polygon] : polygons_) {
        if (!covers(polygon, pixel)) continue;
        if (best < 0 || polygon.order >= polygons_.at(best).order) best = id;
    }
    return best;
}

}  // namespace Unigine
