/*
 * Draws image quads, lines and markers as polygons on a canvas inside a GUI object that turns to
 * face the camera. Init must succeed before anything else, as it creates the object and canvas the
 * other methods use. Each kind of shape has its own family, a list of canvas polygon ids, and
 * callers address a shape by its position in that list, with a negative index meaning the whole
 * family. Image quads can also hold frame lists, which Update steps through, and they alone count
 * as hits in HitTest.
 */
#include "core/engine/interaction/billboard/CZKUNBillboard.h"

#include <cmath>

#include "core/engine/interaction/virtual/ColorValues.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"

using Unigine::Gui;
using Unigine::Image;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec2;
using Unigine::Math::vec3;

namespace ZKSmartUnigine {

namespace {

constexpr float kInitialSize = 240.0f;
// Set on every surface in Init and passed again in HitTest; the two must share a bit, or the ray
// misses the billboard.
constexpr int kVirObjMask = 8;
constexpr int kRenderOrder = 8;
// Lines take the lower canvas order, so image quads and markers are drawn over them.
constexpr int kLineOrder = 0;
constexpr int kQuadOrder = 1;

// Truncates, then adds one when the remainder is at least a half.
int RoundPixel(double value) {
    const int whole = int(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

Ptr<Image> LoadImage(const std::wstring& path) { return Image::create(CZKTLStrTool::CvtWStrToUtf8(path).c_str()); }

}  // namespace

bool CZKUNBillboard::Init(const CZKUNGraph& parent) {
    gui_ = Unigine::ObjectGui::create(kInitialSize, kInitialSize);
    HandOverNode(gui_);
    if (parent.IsValid()) parent.GetNode()->addChild(gui_);
    canvas_ = Unigine::WidgetCanvas::create(gui_->getGui());
    gui_->getGui()->addChild(canvas_, Gui::ALIGN_LEFT | Gui::ALIGN_TOP);
    AddEditorNode(gui_);
    gui_->setName("zk_billboard_node");

    // The render order is set on the gui_billboard_base material, not on gui_base, which other GUI
    // objects may use. If no material is found, the surfaces keep the one they have.
    const auto material = FindOrInheritMaterial("gui_billboard_base", "gui_base");
    if (material) {
        material->setOrder(kRenderOrder);
        gui_->setMaterial(material->getName(), "*");
    }
    gui_->setProperty("surface_base", "*");
    gui_->setControlDistance(100000.0f);
    gui_->setMouseShow(0);
    // Without a depth test the billboard stays visible through scene geometry in front of it.
    gui_->setDepthTest(0);
    gui_->setBillboard(1);
    gui_->setBackground(0);
    for (int s = 0; s < gui_->getNumSurfaces(); ++s) gui_->setIntersectionMask(kVirObjMask, s);
    SetSize(kInitialSize, kInitialSize);
    return true;
}

CZKUNBillboard::~CZKUNBillboard() {
    if (gui_) DeleteEditorNodeTree(gui_);
}

// Animation advances one image per call, so its speed follows the call rate. All quads share one
// counter, taken modulo each list's length: at count 4, a list of three shows image 1 and a list
// of two shows image 0.
void CZKUNBillboard::Update() {
    if (frames_.empty() || imageQuads_.empty()) return;
    ++frameCounter_;
    for (size_t i = 0; i < imageQuads_.size(); ++i) {
        const auto found = frames_.find(int(i));
        if (found == frames_.end() || found->second.empty()) continue;
        const Images& images = found->second;
        canvas_->setPolygonImage(imageQuads_[i], images[frameCounter_ % images.size()]);
    }
}

// Casts a ray through the screen point in the object's local space, then takes the hit back to
// world space and measures it from the billboard's centre along the camera's right and up axes.
// Canvas pixels start at the top left with y downwards, hence half the size is added and up is
// subtracted. On a 240 x 240 billboard, a hit 30 right and 20 up is pixel (150, 100).
bool CZKUNBillboard::HitTest(int x, int y) {
    const auto player = GetCurrentPlayer();
    if (!player || !gui_) return false;
    dvec3 p0, p1;
    player->getDirectionFromScreen(p0, p1, x, y);
    const auto toLocal = Unigine::Math::inverse(gui_->getWorldTransform());
    const auto hit = Unigine::ObjectIntersection::create();
    if (!gui_->getIntersection(vec3(toLocal * p0), vec3(toLocal * p1), kVirObjMask, hit)) return false;
    const dvec3 offset = gui_->getWorldTransform() * dvec3(hit->getPoint()) - gui_->getWorldPosition();
    const double px = gui_->getPhysicalWidth() / 2.0 + Unigine::Math::dot(offset, dvec3(player->getRight()));
    const double py = gui_->getPhysicalHeight() / 2.0 - Unigine::Math::dot(offset, dvec3(player->getUp()));
    const int polygon = canvas_->getPolygonIntersection(RoundPixel(px), RoundPixel(py));
    if (polygon < 0) return false;
    for (int quad : imageQuads_)
        if (quad == polygon) return true;
    return false;
}

// Physical size and canvas pixels are kept one to one, apart from the cut to whole pixels. HitTest
// relies on this, as it uses physical distances as canvas coordinates.
void CZKUNBillboard::SetSize(float width, float height) {
    gui_->setPhysicalSize(width, height);
    gui_->setScreenSize(int(width), int(height));
    canvas_->setWidth(int(width));
    canvas_->setHeight(int(height));
}

// Replaces the whole world transform, so any rotation or scale on the node is lost.
void CZKUNBillboard::SetPosition(const CZKIMPosition& position) {
    gui_->setWorldTransform(Unigine::Math::translate(CvtPositionToDVec3(position)));
}

void CZKUNBillboard::SetMaxVisibleDistance(float distance) {
    for (int s = 0; s < gui_->getNumSurfaces(); ++s) gui_->setMaxVisibleDistance(distance, s);
}

void CZKUNBillboard::SetMinVisibleDistance(float distance) {
    for (int s = 0; s < gui_->getNumSurfaces(); ++s) gui_->setMinVisibleDistance(distance, s);
}

void CZKUNBillboard::SetVisible(bool visible) { GetGraph().SetVisibile(visible); }

bool CZKUNBillboard::IsVisible() const { return GetGraph().IsVisibile(); }

// Turns an index into polygon ids: negative gives all, past the end gives none. The result is a
// copy, so Remove can loop over it and change the family afterwards.
std::vector<int> CZKUNBillboard::Selected(const std::vector<int>& family, int index) {
    if (index < 0) return family;
    if (index >= int(family.size())) return {};
    return {family[size_t(index)]};
}

void CZKUNBillboard::SetColor(const std::vector<int>& family, const ZKSmartZkg::SZKLGZkgClr& colour, int index) {
    for (int polygon : Selected(family, index)) canvas_->setPolygonColor(polygon, CvtColorToVec4(colour));
}

// The image is loaded once and shared by the selected polygons, and not loaded at all when none is
// selected. On an image quad with frames, the next Update puts a frame back in its place.
void CZKUNBillboard::SetImage(const std::vector<int>& family, const std::wstring& path, int index) {
    if (path.empty()) return;
    const std::vector<int> polygons = Selected(family, index);
    if (polygons.empty()) return;
    const Ptr<Image> image = LoadImage(path);
    for (int polygon : polygons) canvas_->setPolygonImage(polygon, image);
}

// Erasing one entry moves the later ones down, so indices the caller holds above it drop by one.
void CZKUNBillboard::Remove(std::vector<int>& family, int index) {
    for (int polygon : Selected(family, index)) canvas_->removePolygon(polygon);
    if (index < 0) {
        family.clear();
    } else if (index < int(family.size())) {
        family.erase(family.begin() + index);
    }
}

// Returns the position in the family, not the polygon id; a failed polygon is not stored and gives
// -1.
int CZKUNBillboard::Keep(std::vector<int>& family, int polygon) {
    if (polygon < 0) return -1;
    family.push_back(polygon);
    return int(family.size()) - 1;
}

int CZKUNBillboard::AddQuad(int order, const vec3 (&corners)[4]) {
    const int polygon = canvas_->addPolygon(order);
    if (polygon < 0) return polygon;
    // The corner order runs anticlockwise on screen; both faces are drawn and hit.
    canvas_->setPolygonTwoSided(polygon, 1);
    // The coordinates expect the corners as top left, bottom left, bottom right, top right;
    // another order would turn or mirror the image.
    const vec2 uvs[4] = {vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
    for (int i = 0; i < 4; ++i) {
        canvas_->addPolygonPoint(polygon, corners[i]);
        canvas_->setPolygonTexCoord(polygon, uvs[i]);
    }
    return polygon;
}

int CZKUNBillboard::AddTexturedQuad(float left, float bottom, float right, float top) {
    return AddQuad(kQuadOrder, {vec3(left, top, 0), vec3(left, bottom, 0), vec3(right, bottom, 0), vec3(right, top, 0)});
}

int CZKUNBillboard::AddImageQuad(float left, float bottom, float right, float top) {
    return Keep(imageQuads_, AddTexturedQuad(left, bottom, right, top));
}

void CZKUNBillboard::SetImageQuadColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) {
    SetColor(imageQuads_, colour, index);
}

void CZKUNBillboard::SetImageQuadImage(const std::wstring& path, int index) { SetImage(imageQuads_, path, index); }

// Lists are stored by quad index. A negative index gives the list to the quads present now, so
// quads added later have none until another call.
void CZKUNBillboard::SetImageQuadFrames(const std::vector<std::wstring>& paths, int index) {
    if (paths.empty() || index >= int(imageQuads_.size())) return;
    Images images;
    for (const std::wstring& path : paths) images.push_back(LoadImage(path));
    if (index >= 0) {
        frames_[index] = images;
        return;
    }
    for (int i = 0; i < int(imageQuads_.size()); ++i) frames_[i] = images;
}

// The range check has to come before Remove, which shortens the family. Frame lists are then
// renumbered to match: removing quad 1 of three drops its list and moves that of quad 2 to key 1,
// where Update will look for it.
void CZKUNBillboard::RemoveImageQuad(int index) {
    if (index >= int(imageQuads_.size())) return;
    Remove(imageQuads_, index);
    if (index < 0) {
        frames_.clear();
        return;
    }
    std::map<int, Images> kept;
    for (auto& [quad, images] : frames_) {
        if (quad < index) kept[quad] = std::move(images);
        if (quad > index) kept[quad - 1] = std::move(images);
    }
    frames_ = std::move(kept);
}

int CZKUNBillboard::AddLine(float x0, float y0, float x1, float y1, float width) {
    const vec3 direction(x1 - x0, y1 - y0, 0);
    // The cross product gives the normal of the line, scaled to half the width. From (0, 0) to
    // (10, 0) with width 4 the offset is (0, 2), and the corners are (0, -2), (0, 2), (10, 2) and
    // (10, -2), so the image runs along the line.
    const vec3 offset = Unigine::Math::normalize(Unigine::Math::cross(vec3(0, 0, 1), direction)) * (width / 2.0f);
    const vec3 begin(x0, y0, 0), end(x1, y1, 0);
    return Keep(lines_, AddQuad(kLineOrder, {begin - offset, begin + offset, end + offset, end - offset}));
}

void CZKUNBillboard::SetLineColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) { SetColor(lines_, colour, index); }

void CZKUNBillboard::SetLineImage(const std::wstring& path, int index) { SetImage(lines_, path, index); }

void CZKUNBillboard::RemoveLine(int index) { Remove(lines_, index); }

// Canvas y grows downwards, so the bottom edge is y plus the half size. A marker at (100, 50) with
// half size 8 spans 92 to 108 across and 42 to 58 down.
int CZKUNBillboard::AddMarker(float x, float y, float halfSize) {
    return Keep(markers_, AddTexturedQuad(x - halfSize, y + halfSize, x + halfSize, y - halfSize));
}

void CZKUNBillboard::SetMarkerColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) {
    SetColor(markers_, colour, index);
}

void CZKUNBillboard::SetMarkerImage(const std::wstring& path, int index) { SetImage(markers_, path, index); }

void CZKUNBillboard::RemoveMarker(int index) { Remove(markers_, index); }

}  // namespace ZKSmartUnigine
