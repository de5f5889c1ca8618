/*
 * Places a Gui on a flat quad in the world and turns the player's view segment into mouse input
 * for it. updateGuis() goes over the registered gui objects; each cuts the segment with its quad
 * in local space and turns the hit into a pixel of the Gui's screen. quadAxes() gives the
 * half-size axes that both the hit test and the pixel step use, so the two agree even when a
 * billboard turns to the player.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/XmlArgs.h"

namespace Unigine {

namespace {

constexpr const char* GUI_ELEMENT = "gui";
constexpr int DEFAULT_SCREEN_SIZE = 512;
constexpr int MAX_SCREEN_SIZE = 16384;

}  // namespace

ObjectGui::ObjectGui(float width, float height)
    : Object(OBJECT_GUI), gui_(Ptr<Gui>::adopt(new Gui)), width_(width), height_(height) {
    gui_->ownSurface_ = true;
    setScreenSize(DEFAULT_SCREEN_SIZE, DEFAULT_SCREEN_SIZE);
    resetSurfaces({"gui"});
    setMaterial("gui_base", 0);
}

ObjectGui::~ObjectGui() {
    gui_.destroy();
}

Ptr<ObjectGui> ObjectGui::create(float width, float height) {
    return Ptr<ObjectGui>::adopt(new ObjectGui(width, height));
}

Ptr<Node> ObjectGui::copyKind() const {
    // create() builds a new Gui for the copy, so the two objects share none; of the old Gui, only
    // the screen size is carried over.
    Ptr<ObjectGui> copy = create(width_, height_);
    copy->setScreenSize(getScreenWidth(), getScreenHeight());
    copy->controlDistance_ = controlDistance_;
    copy->mouseShow_ = mouseShow_;
    copy->depthTest_ = depthTest_;
    copy->billboard_ = billboard_;
    copy->background_ = background_;
    copyObjectState(*copy);
    return copy;
}

void ObjectGui::setPhysicalSize(float width, float height) {
    width_ = width;
    height_ = height;
}

void ObjectGui::setScreenSize(int width, int height) {
    // A refused pair changes neither side, so the screen keeps its last accepted size.
    if (width <= 0 || height <= 0 || width > MAX_SCREEN_SIZE || height > MAX_SCREEN_SIZE) {
        Log::error("ObjectGui::setScreenSize(): bad size %dx%d", width, height);
        return;
    }
    gui_->width_ = width;
    gui_->height_ = height;
}

int ObjectGui::getScreenWidth() const {
    return gui_->getWidth();
}

int ObjectGui::getScreenHeight() const {
    return gui_->getHeight();
}

// Both vectors run from the centre of the quad to the middle of an edge: without a billboard, a
// width of 4 gives right = (2, 0, 0).
void ObjectGui::quadAxes(Math::vec3& right, Math::vec3& up) const {
    right = Math::vec3(width_ * 0.5f, 0, 0);
    up = Math::vec3(0, height_ * 0.5f, 0);
    const Ptr<Player> player = Game::get()->getPlayer();
    if (!billboard_ || !player) return;
    // The player's axes are in world space, so they are turned into the object's; normalizing
    // drops any scale before the half sizes are applied.
    const Math::mat3 toLocal = Math::inverse(Math::rotation(getWorldTransform()));
    right = Math::normalize(toLocal * player->getRight()) * (width_ * 0.5f);
    up = Math::normalize(toLocal * player->getUp()) * (height_ * 0.5f);
}

// A billboard turns within the sphere around its quad.
Math::BoundBox ObjectGui::getBoundBox(int surface) const {
    if (surface != 0) return {};
    const float radius = 0.5f * std::max(std::fabs(width_), std::fabs(height_));
    const Math::vec3 half = billboard_ ? Math::vec3(radius, radius, radius)
                                       : Math::vec3(0.5f * std::fabs(width_), 0.5f * std::fabs(height_), 0.0f);
    return {Math::vec3(0, 0, 0) - half, half};
}

// Both faces of the quad are hit; index 0 or 3 names its triangle.
int ObjectGui::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                Math::vec3* normal, int* index, int*) const {
    // A zero size would give zero-length axes, which are divided by below.
    if (surface != 0 || width_ <= 0.0f || height_ <= 0.0f) return 0;
    Math::vec3 right, up;
    quadAxes(right, up);
    const Math::vec3 facing = Math::normalize(Math::cross(right, up));
    const float d0 = Math::dot(p0, facing), d1 = Math::dot(p1, facing);
    // With both ends on one side the segment can't reach the plane; equal distances, as for a
    // segment lying in it, would divide by zero in the next step.
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f) || d0 == d1) return 0;
    // Distances of 2 and -1 put the hit 2 / 3 of the way from p0 to p1.
    const Math::vec3 hit = p0 + (p1 - p0) * (d0 / (d0 - d1));
    // u and v run from -1 to 1 across the quad: with right = (2, 0, 0), a hit at x = 1 gives 2 / 4
    // = 0.5.
    const float u = Math::dot(hit, right) / Math::dot(right, right), v = Math::dot(hit, up) / Math::dot(up, up);
    if (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f) return 0;
    if (point) *point = hit;
    if (normal) *normal = d0 >= 0.0f ? facing : -facing;
    // The diagonal u + v = 0 parts the two triangles; a hit right on it counts as 0.
    if (index) *index = u + v > 0.0f ? 3 : 0;
    return 1;
}

detail::DrawGeometry ObjectGui::getDrawGeometry() const {
    detail::DrawGeometry geometry = quad_.geometry(width_, height_);
    geometry.faceCamera = billboard_;
    geometry.blended = true;
    geometry.depthTest = depthTest_;
    return geometry;
}

void ObjectGui::updateGui() {
    gui_->mouseX_ = gui_->mouseY_ = -1;
    const Ptr<Player> player = Game::get()->getPlayer();
    Math::dvec3 p0, p1;
    if (player) player->getDirectionFromScreen(p0, p1, -1, -1);
    const Math::dmat4 toLocal = Math::inverse(getWorldTransform());
    Math::vec3 hit;
    // The order matters: p0 and p1 are filled only when there is a player, and hit only when the
    // quad is struck. The reach is measured in world space from p0, and a failed test passes on no
    // pressed buttons and leaves the mouse at -1.
    if (!player || !isEnabledInScene() ||
        !intersectSurface(0, Math::vec3(toLocal * p0), Math::vec3(toLocal * p1), &hit, nullptr, nullptr, nullptr) ||
        Math::length(getWorldTransform() * Math::dvec3(hit) - p0) > controlDistance_)
        return gui_->takeButtons(0);
    Math::vec3 right, up;
    quadAxes(right, up);
    const float u = Math::dot(hit, right) / Math::dot(right, right), v = Math::dot(hit, up) / Math::dot(up, up);
    // On a screen 512 wide, u = 0 gives 256, and u = 1 gives 512, which is brought down to 511.
    // Rows count downwards while v points up, so v = 1 is row 0.
    gui_->mouseX_ = std::min(gui_->width_ - 1, int((u + 1.0f) * 0.5f * float(gui_->width_)));
    gui_->mouseY_ = std::min(gui_->height_ - 1, int((1.0f - v) * 0.5f * float(gui_->height_)));
    gui_->takeButtons(App::get()->getMouseButton());
}

void ObjectGui::updateGuis() {
    // The list is complete before an update runs, so a change to the registry during an update
    // can't upset the walk over it.
    std::vector<Ptr<ObjectGui>> guis;
    for (const auto& [id, node] : detail::NodeRegistry::get().nodes())
        if (node->getType() == OBJECT_GUI) guis.push_back(Ptr<ObjectGui>::of(static_cast<ObjectGui*>(node)));
    for (const Ptr<ObjectGui>& gui : guis) gui->updateGui();
}

int ObjectGui::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    Xml& gui = *xml->addChild(GUI_ELEMENT);
    detail::writeNumberArg(gui, "physical_width", width_);
    detail::writeNumberArg(gui, "physical_height", height_);
    detail::writeNumberArg(gui, "screen_width", getScreenWidth());
    detail::writeNumberArg(gui, "screen_height", getScreenHeight());
    detail::writeNumberArg(gui, "control_distance", controlDistance_);
    detail::writeSwitchArg(gui, "mouse_show", mouseShow_);
    detail::writeSwitchArg(gui, "depth_test", depthTest_);
    detail::writeSwitchArg(gui, "billboard", billboard_);
    detail::writeSwitchArg(gui, "background", background_);
    return 1;
}

bool ObjectGui::loadKind(const Xml& xml) {
    const int found = xml.findChild(GUI_ELEMENT);
    if (found >= 0) {
        const Xml& gui = *xml.getChild(found);
        detail::readNumberArg(gui, "physical_width", width_);
        detail::readNumberArg(gui, "physical_height", height_);
        // Read into locals first, since setScreenSize() checks the two as a pair.
        int screenWidth = getScreenWidth(), screenHeight = getScreenHeight();
        detail::readNumberArg(gui, "screen_width", screenWidth);
        detail::readNumberArg(gui, "screen_height", screenHeight);
        setScreenSize(screenWidth, screenHeight);
        detail::readNumberArg(gui, "control_distance", controlDistance_);
        detail::readSwitchArg(gui, "mouse_show", mouseShow_);
        detail::readSwitchArg(gui, "depth_test", depthTest_);
        detail::readSwitchArg(gui, "billboard", billboard_);
        detail::readSwitchArg(gui, "background", background_);
    }
    // A missing gui element isn't a failure: the object keeps the values it had, and the base
    // class alone decides the result.
    return Object::loadKind(xml);
}

}  // namespace Unigine
