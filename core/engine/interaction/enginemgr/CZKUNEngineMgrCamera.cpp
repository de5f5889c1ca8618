/*
 * Passes camera, actor and player mode calls on to the player controller, converting between the
 * interface's geometry types and the engine's. Without a controller the setters do nothing, and
 * camera position and direction are read from the current engine player instead. The camera
 * transform comes from the engine player in either case, and the view size from the application
 * window. GetCameraInfo and GetViewMatrix are put together from the other getters, so they follow
 * the same fallbacks.
 */
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"
#include "platform/geomodel/CZKIMComAlgorithm.h"

namespace ZKSmartUnigine {

using namespace Unigine;

namespace {

// Copies the three numbers in double precision, with no change of unit or axis order; the
// projection name that goes with them is passed on separately.
Math::dvec3 CvtGeoToDVec3(const IZKUNEngineMgr::CZKIMPosition& geo) {
    return Math::dvec3(geo.GetX(), geo.GetY(), geo.GetZ());
}

}  // namespace

// The stand-in reports the subtree's box as the world box; an empty layer moves nothing.
void CZKUNEngineMgr::FocusAllObjects() {
    const Ptr<Node> objmgr = GetObjMgrNode();
    if (!objmgr) return;
    const CZKIMBoundingBox box = CvtWorldBoundBoxToBoundingBox(objmgr->getWorldBoundBox());
    // Moves the camera into the middle of the box and keeps its direction; it does not back off to
    // fit the box into view. A box from (0, 0, 0) to (100, 40, 20) puts it at (50, 20, 10).
    if (!box.IsEmpty()) SetCameraPosition(box.MiddlePt());
}

void CZKUNEngineMgr::SetGlobeSwitchHeight(double height) {
    if (m_controller) m_controller->SetGlobeSwitchHeight(height);
}

void CZKUNEngineMgr::FlyToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading,
                                   double pitch, const std::wstring& projection) {
    // Heading and pitch are narrowed to float here, while the target stays in double.
    if (m_controller)
        m_controller->FlyToPosition(localOrigin, CvtGeoToDVec3(target), float(heading), float(pitch), projection);
}

void CZKUNEngineMgr::JumpToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading,
                                    double pitch, const std::wstring& projection) {
    if (m_controller)
        m_controller->JumpToPosition(localOrigin, CvtGeoToDVec3(target), float(heading), float(pitch), projection);
}

void CZKUNEngineMgr::FlyToBox(const CZKIMBoundingBox& box, int x, int y, float factor) {
    if (m_controller) m_controller->FlyToBox(CvtBoundingBoxToWorldBoundBox(box), x, y, factor);
}

void CZKUNEngineMgr::SetCameraProjection(float fov, float znear, float zfar) {
    if (m_controller) m_controller->SetCameraProjection(fov, znear, zfar);
}

void CZKUNEngineMgr::GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect) {
    // Without a controller the four outputs keep what the caller put in, so callers must
    // initialise them.
    if (m_controller) m_controller->GetCameraProjection(fov, znear, zfar, aspect);
}

void CZKUNEngineMgr::SetCameraDirection(const CZKIMVector& direction, const CZKIMVector& up) {
    if (m_controller) m_controller->SetCameraDirection(direction, up);
}

void CZKUNEngineMgr::GetCameraDirection(CZKIMVector& direction, CZKIMVector& up) {
    if (m_controller) {
        m_controller->GetCameraDirection(direction, up);
        return;
    }
    // Between a reset and the next world set-up the engine's own player answers. With no player
    // either, both outputs stay as they were.
    const Ptr<Player> player = GetCurrentPlayer();
    if (!player) return;
    direction = CvtVec3ToVector(player->getViewDirection());
    direction.Normalise();
    up = CvtVec3ToVector(player->getUp());
    up.Normalise();
}

void CZKUNEngineMgr::GetCameraInfo(SZKUNCameraInfo& info) {
    // Zeros are what the info holds when there is no controller to fill them in.
    float fov = 0.0f, znear = 0.0f, zfar = 0.0f, aspect = 0.0f;
    GetCameraProjection(fov, znear, zfar, aspect);
    // The controller gives the field of view in degrees and the info holds radians: 50 becomes
    // about 0.873. The clip distances and the aspect are copied unchanged.
    info.fov = ZKIM::ALGORITHM::CZKIMComAlgorithm::DegreesToRadians(fov);
    info.nearPlane = znear;
    info.farPlane = zfar;
    info.aspect = aspect;
    info.position = GetCameraPosition();
    GetCameraDirection(info.direction, info.up);
}

void CZKUNEngineMgr::GetViewSize(double& width, double& height) {
    App* app = App::get();
    width = double(app->getWidth());
    height = double(app->getHeight());
}

IZKUNEngineMgr::CZKIMMatrix4 CZKUNEngineMgr::GetViewMatrix() {
    CZKIMVector direction, up;
    GetCameraDirection(direction, up);
    const CZKIMPosition position = GetCameraPosition();
    // The second argument is the view direction, not a point to look at; the position is only
    // repacked as a vector.
    return CZKIMMatrix4::LookAtMatrix(CZKIMVector(position.GetX(), position.GetY(), position.GetZ()), direction, up);
}

IZKUNEngineMgr::CZKIMMatrix4 CZKUNEngineMgr::GetCameraTransform() {
    const Ptr<Player> player = GetCurrentPlayer();
    // The transform passes through a single-precision matrix, so far from the origin its
    // translation is coarser than GetCameraPosition. With no player the result is a default
    // matrix.
    return player ? CvtMat4ToMatrix4(Math::mat4(player->getWorldTransform())) : CZKIMMatrix4();
}

float CZKUNEngineMgr::GetCameraHeading() {
    // 0 is also a valid heading, so the result does not tell a caller that the controller is
    // absent. The pitch and the actor angles below behave alike.
    return m_controller ? m_controller->GetCameraHeading() : 0.0f;
}

float CZKUNEngineMgr::GetCameraPitch() {
    return m_controller ? m_controller->GetCameraPitch() : 0.0f;
}

void CZKUNEngineMgr::SetCameraPosition(const CZKIMPosition& position) {
    if (m_controller) m_controller->SetCameraPosition(position);
}

IZKUNEngineMgr::CZKIMPosition CZKUNEngineMgr::GetCameraPosition() {
    // The controller is asked first; the engine player's world position serves only while there is
    // none.
    if (m_controller) return CvtDVec3ToPosition(m_controller->GetCameraPosition());
    const Ptr<Player> player = GetCurrentPlayer();
    return player ? CvtDVec3ToPosition(player->getWorldPosition()) : CZKIMPosition();
}

void CZKUNEngineMgr::PanByScreen(int x0, int y0, int x1, int y1) {
    if (m_controller) m_controller->PanByScreen(x0, y0, x1, y1);
}

void CZKUNEngineMgr::ZoomCamera(float amount) {
    // The amount is a fraction of the distance to the camera target: 0.05 takes a camera 20 away
    // to 19, and a negative amount moves it back.
    if (m_controller) m_controller->ZoomCamera(amount);
}

void CZKUNEngineMgr::RotatePlayerView(float heading, float pitch) {
    if (m_controller) m_controller->RotateCamera(heading, pitch);
}

void CZKUNEngineMgr::SetCameraTarget(const CZKIMPosition& target) {
    if (m_controller) m_controller->SetCameraTarget(CvtPositionToDVec3(target));
}

IZKUNEngineMgr::CZKIMPosition CZKUNEngineMgr::GetCameraTarget() {
    return m_controller ? CvtDVec3ToPosition(m_controller->GetCameraTarget()) : CZKIMPosition();
}

void CZKUNEngineMgr::SetMoveSpeed(float speed) {
    if (m_controller) m_controller->SetMoveSpeed(speed);
}

float CZKUNEngineMgr::GetMoveSpeed() {
    return m_controller ? m_controller->GetMoveSpeed() : 0.0f;
}

bool CZKUNEngineMgr::EnableVR(bool on) {
    // False without a controller, even when VR is being switched off; with one, the result is the
    // controller's own.
    return m_controller && m_controller->EnableVR(on);
}

bool CZKUNEngineMgr::SetPlayerMode(int mode, const CZKUNGraph& target) {
    if (!m_controller) return false;
    // Stays null for an invalid target, and the controller then chooses the mode's variant without
    // a target.
    Ptr<Node> node;
    if (target.IsValid()) {
        node = target.GetNode();
        // A node worn as a skin is left disabled when its player goes, so it is enabled before it
        // is used again. This happens before the controller decides, so a refused mode still
        // leaves the node enabled.
        node->setEnabled(1);
        // When the target has children, the first one is handed over in its place; the node
        // enabled above is still the outer one.
        if (node->getNumChildren() > 0) node = node->getChild(0);
    }
    return m_controller->SetPlayerMode(mode, CZKUNGraph(node));
}

void CZKUNEngineMgr::SetFollowDistance(float distance) {
    if (m_controller) m_controller->SetFollowDistance(distance);
}

void CZKUNEngineMgr::SetActorPosition(const CZKIMPosition& position) {
    if (m_controller) m_controller->SetActorPosition(position);
}

IZKUNEngineMgr::CZKIMPosition CZKUNEngineMgr::GetActorPosition() {
    // The default position stands for a missing controller; GetActorDirection below does the same.
    return m_controller ? m_controller->GetActorPosition() : CZKIMPosition();
}

IZKUNEngineMgr::CZKIMPosition CZKUNEngineMgr::GetActorDirection() {
    return m_controller ? m_controller->GetActorDirection() : CZKIMPosition();
}

float CZKUNEngineMgr::GetActorHeading() {
    return m_controller ? m_controller->GetActorHeading() : 0.0f;
}

float CZKUNEngineMgr::GetActorPitch() {
    return m_controller ? m_controller->GetActorPitch() : 0.0f;
}

void CZKUNEngineMgr::SetPlayerTransform(const CZKIMTransf& transf) {
    if (m_controller) m_controller->SetPlayerTransform(transf);
}

void CZKUNEngineMgr::SetSkinVisible(bool visible) {
    if (m_controller) m_controller->SetSkinVisible(visible);
}

bool CZKUNEngineMgr::IsSkinVisible() {
    // False means either a hidden skin or no controller; the collision and flag queries below are
    // just as ambiguous.
    return m_controller && m_controller->IsSkinVisible();
}

void CZKUNEngineMgr::SetCollision(bool on) {
    if (m_controller) m_controller->SetCollision(on);
}

bool CZKUNEngineMgr::IsCollision() {
    return m_controller && m_controller->IsCollision();
}

void CZKUNEngineMgr::SetPlayerFlag(bool on) {
    // The player flag of this interface is the controller's actor flag; IsPlayerFlag reads the
    // same one back.
    if (m_controller) m_controller->SetActorFlag(on);
}

bool CZKUNEngineMgr::IsPlayerFlag() {
    return m_controller && m_controller->IsActorFlag();
}

}  // namespace ZKSmartUnigine
