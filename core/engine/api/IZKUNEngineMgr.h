#pragma once

// The engine services of a context that are not scene content: paths and the
// loaded world, camera and player control, picking, the virtual-object
// factory, the view cube, the building outline, post-processing switches and
// rendering into images.
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

class CZKUNGraph;
class CZKUNImage;
class IZKUNTracker;
class IZKUNVirObj;

// The camera as one record; the field of view in radians.
struct SZKUNCameraInfo {
    ZKIM::GeometryPrimitiveResource::CZKIMPosition position;
    ZKIM::GeometryPrimitiveResource::CZKIMVector direction;
    ZKIM::GeometryPrimitiveResource::CZKIMVector up;
    double nearPlane = 0.0;
    double farPlane = 0.0;
    double fov = 0.0;
    double aspect = 0.0;
};

// Camera operations other than the position and direction queries, move
// speed and player mode need a set-up world; without one they do nothing and
// answer zero values.
class IZKUNEngineMgr {
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMMatrix4 = ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

    // The engine data path, absolute, with "/" separators and a final "/"; case kept.
    virtual std::wstring GetDataPath() = 0;
    // The configuration value "zk_default_proj", or "unigine_project".
    virtual std::wstring GetProjectName() = 0;
    // The data path, the project name and "/".
    virtual std::wstring GetProjectPath() = 0;
    // The data-relative name of the loaded world; empty before the first load.
    virtual std::wstring GetWorldName() = 0;
    virtual void RefreshWorld() = 0;
    virtual void ReservedOperation() = 0;
    // Moves the camera to the middle of everything under "objmgr".
    virtual void FocusAllObjects() = 0;
    // The path relative to the data path, case kept; empty for a path outside it.
    virtual std::wstring GetDataRelativePath(const std::wstring& path) = 0;
    virtual void SetGlobeSwitchHeight(double height) = 0;
    // The target is longitude, latitude (degrees) and height; angles in degrees.
    virtual void FlyToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading,
                               double pitch, const std::wstring& projection) = 0;
    virtual void JumpToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading,
                                double pitch, const std::wstring& projection) = 0;
    virtual void FlyToBox(const CZKIMBoundingBox& box, int x, int y, float factor) = 0;
    // The field of view in degrees.
    virtual void SetCameraProjection(float fov, float znear, float zfar) = 0;
    virtual void GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect) = 0;
    virtual void SetCameraDirection(const CZKIMVector& direction, const CZKIMVector& up) = 0;
    // Normalised; the outputs stay as they were when there is no player.
    virtual void GetCameraDirection(CZKIMVector& direction, CZKIMVector& up) = 0;
    virtual void GetCameraInfo(SZKUNCameraInfo& info) = 0;
    virtual void GetViewSize(double& width, double& height) = 0;
    // The look-at matrix of the camera.
    virtual CZKIMMatrix4 GetViewMatrix() = 0;
    // The current engine player's camera-to-world matrix.
    virtual CZKIMMatrix4 GetCameraTransform() = 0;
    virtual float GetCameraHeading() = 0;
    virtual float GetCameraPitch() = 0;
    virtual void SetCameraPosition(const CZKIMPosition& position) = 0;
    virtual CZKIMPosition GetCameraPosition() = 0;
    // Slides the camera so that the point under (x0, y0) comes under (x1, y1).
    virtual void PanByScreen(int x0, int y0, int x1, int y1) = 0;
    virtual void ZoomCamera(float amount) = 0;
    virtual void RotatePlayerView(float heading, float pitch) = 0;
    virtual void SetCameraTarget(const CZKIMPosition& target) = 0;
    virtual CZKIMPosition GetCameraTarget() = 0;
    virtual void ReservedSwitch(bool on) = 0;
    virtual void SetMoveSpeed(float speed) = 0;
    virtual float GetMoveSpeed() = 0;
    // False when the head-mounted display cannot start.
    virtual bool EnableVR(bool on) = 0;
    // Modes 0 spectator, 1 roaming spectator, 2 free follow, 3 to 5 walking
    // actor. The target is enabled; a target with children gives its first child.
    virtual bool SetPlayerMode(int mode, const CZKUNGraph& target) = 0;
    virtual void SetFollowDistance(float distance) = 0;
    virtual void SetActorPosition(const CZKIMPosition& position) = 0;
    virtual CZKIMPosition GetActorPosition() = 0;
    // A direction carried in a position.
    virtual CZKIMPosition GetActorDirection() = 0;
    virtual float GetActorHeading() = 0;
    virtual float GetActorPitch() = 0;
    virtual void SetPlayerTransform(const CZKIMTransf& transf) = 0;
    virtual void SetSkinVisible(bool visible) = 0;
    virtual bool IsSkinVisible() = 0;
    virtual void SetCollision(bool on) = 0;
    virtual bool IsCollision() = 0;
    virtual void SetPlayerFlag(bool on) = 0;
    virtual bool IsPlayerFlag() = 0;
    // Mouse position and button state for the view cube.
    virtual void ViewCubeInput(int x, int y, int state) = 0;
    virtual void SetViewCubeVisible(bool visible) = 0;
    // The current view at width x height, at the window's vertical field of
    // view and the image's aspect; false when the render fails.
    virtual bool RenderToImage(int width, int height, CZKUNImage& image) = 0;
    // The building outline shows above z 3000 while visible.
    virtual void SetOutlineVisible(bool visible) = 0;
    // The game clock in seconds.
    virtual float GetGameTime() = 0;
    // The controller's one tracker; null without a set-up world.
    virtual IZKUNTracker* CreateTracker() = 0;
    // Deletes the one tracker, whatever the argument.
    virtual void DeleteTracker(IZKUNTracker* tracker) = 0;
    // The editor node of that name; an empty graph when there is none.
    virtual CZKUNGraph FindNode(const std::wstring& name) = 0;
    // The first virtual object whose hit test takes (x, y), when an object of
    // mask 8 lies under it; null otherwise.
    virtual IZKUNVirObj* PickVirObj(int x, int y) = 0;
    // Kinds 0 to 7 (IZKUNVirObj::EZKUNVirObjType); null for another kind or a
    // billboard that cannot be set up. The manager owns the object until it is
    // deleted or the next world load.
    virtual IZKUNVirObj* CreateVirObj(int type) = 0;
    // Objects the manager does not hold are ignored.
    virtual void DeleteVirObj(IZKUNVirObj* object) = 0;
    virtual void DeleteVirObjsOfType(int type) = 0;
    virtual void DeleteAllVirObjs() = 0;
    virtual std::vector<IZKUNVirObj*> GetVirObjsOfType(int type) = 0;
    virtual void SetClipPlaneEnabled(bool on) = 0;
    // Points p with dot(normal, p) + distance < 0 are clipped.
    virtual void SetClipPlane(const CZKIMVector& normal, double distance) = 0;
    virtual void SetSkylineFilter(bool on) = 0;
    virtual void SetStereoTestMode(bool on) = 0;

    // Picks under a window pixel (y down) on the current player's ray, and
    // along a segment. A miss leaves the output as it was, except where said.
    // A terrain on the ray; the point is the first scene hit along it.
    virtual bool PickTerrain(int x, int y, CZKIMPosition& point) = 0;
    virtual bool IntersectSegment(const CZKIMPosition& p0, const CZKIMPosition& p1, CZKIMPosition& point) = 0;
    // A scene hit; on a miss the point is 50 units along the ray.
    virtual bool PickPoint(int x, int y, CZKIMPosition& point) = 0;
    // True when an engine object lies on the ray; the hit triangle's three
    // world corners are appended for a static mesh or a mesh cluster.
    virtual bool PickTriangle(int x, int y, std::vector<CZKIMPosition>& points) = 0;
    // Where the ray meets the plane z = 0; false for a ray that never does.
    virtual bool PickGroundPoint(int x, int y, CZKIMPosition& point) = 0;

    virtual ~IZKUNEngineMgr() = default;
};

}  // namespace ZKSmartUnigine
