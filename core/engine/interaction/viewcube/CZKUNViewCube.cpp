/*
 * Builds the cube and arrow canvases from two meshes, one polygon per surface, and turns the game
 * player to the view of a clicked polygon. Both canvases share the direction and rotation lists,
 * cube entries first. Each frame handles hover and click against the transform set in the frame
 * before, advances a running turn, and then reads the camera back to set the new transform. The
 * player is fetched anew at each use and may be null.
 */
#include "core/engine/interaction/viewcube/CZKUNViewCube.h"

#include <cmath>
#include <cstring>

#include "platform/engine/App.h"
#include "platform/engine/Players.h"

using Unigine::Gui;
using Unigine::Ptr;
using Unigine::WidgetCanvas;
using namespace Unigine::Math;

namespace ZKSmartUnigine {

namespace {

constexpr int kClickButtons = 1 | 8;  // left and double click
constexpr float kTurnsPerSecond = 2.0f;

bool IsZero(const vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool Equals(const vec3& a, const vec3& b) {
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
}

// The engine canvas maps points affinely (no division by w), so the unit cube
// 3.3 units in front of a 40 degree camera is drawn in the scale that camera
// gives at that distance.
mat4 WeakPerspective() {
    const float focal = 1.0f / std::tan(20.0f * float(M_PI) / 180.0f);
    // 1 / tan(20 degrees) is about 2.75, so size is about 0.83; with 55 pixels per unit a cube
    // edge seen face on takes about 46 pixels.
    const float size = focal / 3.3f;
    return scale(size, size, size);
}

}  // namespace

vec3 CZKUNViewCube::FaceDirection(const char* surfaceName) {
    struct Token {
        const char* text;
        int axis;
        float value;
    };
    static const Token kTokens[] = {{"px", 0, 1.0f},  {"py", 1, 1.0f},  {"pz", 2, 1.0f},
                                    {"nx", 0, -1.0f}, {"ny", 1, -1.0f}, {"nz", 2, -1.0f}};
    vec3 direction(0, 0, 0);
    // Tokens match anywhere in the name and a later one overwrites the same axis, so "px_nx" gives
    // (-1, 0, 0). The result is not normalised: "edge_px_pz" gives (1, 0, 1).
    for (const Token& token : kTokens)
        if (surfaceName && std::strstr(surfaceName, token.text)) direction[token.axis] = token.value;
    return direction;
}

quat CZKUNViewCube::FaceRotation(const vec3& direction) {
    if (IsZero(direction)) return quat::IDENTITY;
    const vec3 n = normalize(-direction);
    // Looking straight up or down is parallel to the up vector given to lookAt, which then has no
    // sideways axis to build from, so both cases have fixed rotations.
    if (Equals(n, vec3(0, 0, 1))) return quat(0, -1, 0, 0);
    if (Equals(n, vec3(0, 0, -1))) return quat::IDENTITY;
    // lookAt maps the world into the camera's space; the camera's own rotation is the inverse.
    return inverse(quat(lookAt(vec3(0, 0, 0), n, vec3(0, 0, 1))));
}

CZKUNViewCube::CZKUNViewCube(const Ptr<Gui>& gui) : gui_(gui) {
    box_ = Unigine::WidgetHBox::create(gui_, 60, 30);
    gui_->addChild(box_, Gui::ALIGN_RIGHT | Gui::ALIGN_TOP);
    const Ptr<Unigine::Mesh> cubeMesh = Unigine::Mesh::create(kCubeMesh);
    const Ptr<Unigine::Mesh> arrowMesh = Unigine::Mesh::create(kArrowMesh);
    // The cube must be built before the arrows: the list size between the two calls is the offset
    // of the first arrow entry.
    cubeCanvas_ = BuildCanvas(cubeMesh, false);
    cubePolygonCount_ = faceDirections_.size();
    arrowCanvas_ = BuildCanvas(arrowMesh, true);
    box_->addChild(arrowCanvas_, Gui::ALIGN_CENTER);
    box_->addChild(cubeCanvas_, Gui::ALIGN_CENTER);
    // Puts the cube's centre at canvas pixel (40, 30); y is negated because canvas rows grow
    // downwards.
    screenPlacement_ = translate(40.0f, 30.0f, 0.0f) * scale(55.0f, -55.0f, 55.0f);
    canvasProjection_ = screenPlacement_ * WeakPerspective();
}

CZKUNViewCube::~CZKUNViewCube() {
    if (gui_ && box_) gui_->removeChild(box_);
}

Ptr<WidgetCanvas> CZKUNViewCube::BuildCanvas(const Ptr<Unigine::Mesh>& mesh, bool twoSided) {
    const Ptr<WidgetCanvas> canvas = WidgetCanvas::create(gui_);
    for (int s = 0; s < mesh->getNumSurfaces(); ++s) {
        const vec3 direction = FaceDirection(mesh->getSurfaceName(s));
        // One entry is added for each surface, even without tokens, to keep the lists in step with
        // the polygon numbers.
        faceDirections_.push_back(direction);
        faceRotations_.push_back(FaceRotation(direction));
        const int polygon = canvas->addPolygon(0);
        for (int v = 0; v < mesh->getNumVertex(s); ++v) {
            canvas->addPolygonPoint(polygon, mesh->getVertex(v, s));
            if (v < mesh->getNumTexCoords0(s)) canvas->setPolygonTexCoord(polygon, mesh->getTexCoord0(v, s));
        }
        for (int i = 0; i < mesh->getNumCIndices(s); ++i) canvas->addPolygonIndex(polygon, mesh->getCIndex(i, s));
        canvas->setPolygonTexture(polygon, kNormalTexture);
        canvas->setPolygonTwoSided(polygon, twoSided ? 1 : 0);
    }
    return canvas;
}

void CZKUNViewCube::Resize(int width, int height, int /*unused*/) {
    for (const auto& canvas : {cubeCanvas_, arrowCanvas_}) {
        canvas->setWidth(width);
        canvas->setHeight(height);
    }
    box_->setPadding(20);
    box_->setSpace(0, 0);
}

bool CZKUNViewCube::IsCursorOver(int mx, int my) const {
    return mx > 0 && mx <= box_->getWidth() && my > -5 && my <= box_->getHeight() + 10;
}

void CZKUNViewCube::Update() {
    const int mx = cubeCanvas_->getMouseX();
    const int my = cubeCanvas_->getMouseY();
    if (IsCursorOver(mx, my)) {
        Hover(mx, my);
        Click(mx, my);
    }
    // The turn comes before the camera is read, so the cube is drawn with this frame's rotation
    // and does not lag behind.
    Turn();
    const Ptr<Unigine::Player> player = Unigine::Game::get()->getPlayer();
    if (player) cubeRotation_ = inverse(player->getWorldRotation());
    const mat4 transform = canvasProjection_ * rotate(cubeRotation_);
    cubeCanvas_->setTransform(transform);
    arrowCanvas_->setTransform(transform);
}

void CZKUNViewCube::Hover(int mx, int my) {
    for (const auto& canvas : {cubeCanvas_, arrowCanvas_}) {
        for (int polygon = 0; polygon < canvas->getNumPolygons(); ++polygon)
            canvas->setPolygonTexture(polygon, kNormalTexture);
        const int under = canvas->getPolygonIntersection(mx, my);
        if (under >= 0) canvas->setPolygonTexture(under, kHoverTexture);
    }
    for (size_t i = 0; i < cubePolygonCount_; ++i) {
        // z is 1 for a unit direction facing the camera and -1 for one facing away, giving orders
        // from 200 down to 0. A corner such as (1, 1, 1) is longer and reaches 273.
        const float z = (cubeRotation_ * faceDirections_[i]).z;
        cubeCanvas_->setPolygonOrder(int(i), int((z + 1.0f) * 100.0f));
    }
}

bool CZKUNViewCube::OwnsClick() const {
    const Ptr<Unigine::Widget> focus = gui_->getFocus();
    return focus.get() == cubeCanvas_.get() || focus.get() == arrowCanvas_.get();
}

void CZKUNViewCube::Click(int mx, int my) {
    const int buttons = Unigine::App::get()->getMouseButton() & kClickButtons;
    // A held button leaves the mask unchanged, so one press starts one turn and does not restart
    // it in each frame.
    if (buttons == lastButtonState_) return;
    lastButtonState_ = buttons;
    if (!buttons || !OwnsClick()) return;
    const int cube = cubeCanvas_->getPolygonIntersection(mx, my);
    if (cube >= 0) return StartTurn(size_t(cube));
    const int arrow = arrowCanvas_->getPolygonIntersection(mx, my);
    // Arrows are tried after the cube, so the cube wins where both lie under the cursor.
    if (arrow >= 0) StartTurn(cubePolygonCount_ + size_t(arrow));
}

void CZKUNViewCube::StartTurn(size_t polygon) {
    const Ptr<Unigine::Player> player = Unigine::Game::get()->getPlayer();
    // A zero direction has to be refused here because its stored rotation is the identity, which
    // would turn the camera to the top view.
    if (!player || polygon >= faceDirections_.size() || IsZero(faceDirections_[polygon])) return;
    turnWeight_ = 1.0f;
    targetRotation_ = faceRotations_[polygon];
    startRotation_ = player->getWorldRotation();
}

void CZKUNViewCube::Turn() {
    const Ptr<Unigine::Player> player = Unigine::Game::get()->getPlayer();
    if (turnWeight_ <= 0.0f || !player) return;
    turnWeight_ -= Unigine::Game::get()->getIFps() * kTurnsPerSecond;
    // The weight is the share of the start rotation left: 1 is the start, 0 the target. At 60
    // frames per second it falls by 1/30 a frame, and the last step sets the target itself, so no
    // rounding remains.
    const quat q = turnWeight_ > 0.0f ? slerp(targetRotation_, startRotation_, turnWeight_) : targetRotation_;
    player->setWorldRotation(q);
}

}  // namespace ZKSmartUnigine
