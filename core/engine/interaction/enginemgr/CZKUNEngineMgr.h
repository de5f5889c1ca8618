#pragma once

#include <memory>
#include <set>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/controller/CZKUNPlayerController.h"
#include "core/engine/interaction/viewcube/CZKUNViewCube.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "platform/engine/Textures.h"

namespace ZKSmartUnigine {

// One per context. The player controller and the view cube exist from a
// world set-up to the next reset; the virtual objects from their creation to
// their deletion or the next reset. Engine thread only.
class CZKUNEngineMgr : public IZKUNEngineMgr {
public:
    // The owner is not owned; its earth drives the controller.
    explicit CZKUNEngineMgr(IZKUNContext* owner);
    ~CZKUNEngineMgr() override;
    CZKUNEngineMgr(const CZKUNEngineMgr&) = delete;
    CZKUNEngineMgr& operator=(const CZKUNEngineMgr&) = delete;

    std::wstring GetDataPath() override;
    std::wstring GetProjectName() override;
    std::wstring GetProjectPath() override;
    std::wstring GetWorldName() override;
    void RefreshWorld() override;
    void ReservedOperation() override {}
    void FocusAllObjects() override;
    // The data path is compared without regard to case or separator style, and
    // only as a prefix; the rest keeps its case, since file names are case-sensitive.
    std::wstring GetDataRelativePath(const std::wstring& path) override;
    void SetGlobeSwitchHeight(double height) override;
    void FlyToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading, double pitch,
                       const std::wstring& projection) override;
    void JumpToPosition(const CZKIMPosition& localOrigin, const CZKIMPosition& target, double heading, double pitch,
                        const std::wstring& projection) override;
    void FlyToBox(const CZKIMBoundingBox& box, int x, int y, float factor) override;
    void SetCameraProjection(float fov, float znear, float zfar) override;
    void GetCameraProjection(float& fov, float& znear, float& zfar, float& aspect) override;
    void SetCameraDirection(const CZKIMVector& direction, const CZKIMVector& up) override;
    void GetCameraDirection(CZKIMVector& direction, CZKIMVector& up) override;
    void GetCameraInfo(SZKUNCameraInfo& info) override;
    void GetViewSize(double& width, double& height) override;
    CZKIMMatrix4 GetViewMatrix() override;
    CZKIMMatrix4 GetCameraTransform() override;
    float GetCameraHeading() override;
    float GetCameraPitch() override;
    void SetCameraPosition(const CZKIMPosition& position) override;
    CZKIMPosition GetCameraPosition() override;
    void PanByScreen(int x0, int y0, int x1, int y1) override;
    void ZoomCamera(float amount) override;
    void RotatePlayerView(float heading, float pitch) override;
    void SetCameraTarget(const CZKIMPosition& target) override;
    CZKIMPosition GetCameraTarget() override;
    void ReservedSwitch(bool) override {}
    void SetMoveSpeed(float speed) override;
    float GetMoveSpeed() override;
    bool EnableVR(bool on) override;
    bool SetPlayerMode(int mode, const CZKUNGraph& target) override;
    void SetFollowDistance(float distance) override;
    void SetActorPosition(const CZKIMPosition& position) override;
    CZKIMPosition GetActorPosition() override;
    CZKIMPosition GetActorDirection() override;
    float GetActorHeading() override;
    float GetActorPitch() override;
    void SetPlayerTransform(const CZKIMTransf& transf) override;
    void SetSkinVisible(bool visible) override;
    bool IsSkinVisible() override;
    void SetCollision(bool on) override;
    bool IsCollision() override;
    void SetPlayerFlag(bool on) override;
    bool IsPlayerFlag() override;
    void ViewCubeInput(int x, int y, int state) override;
    void SetViewCubeVisible(bool visible) override { m_viewCubeVisible = visible; }
    bool RenderToImage(int width, int height, CZKUNImage& image) override;
    void SetOutlineVisible(bool visible) override;
    float GetGameTime() override;
    IZKUNTracker* CreateTracker() override;
    void DeleteTracker(IZKUNTracker* tracker) override;
    CZKUNGraph FindNode(const std::wstring& name) override;
    IZKUNVirObj* PickVirObj(int x, int y) override;
    IZKUNVirObj* CreateVirObj(int type) override;
    void DeleteVirObj(IZKUNVirObj* object) override;
    void DeleteVirObjsOfType(int type) override;
    void DeleteAllVirObjs() override;
    std::vector<IZKUNVirObj*> GetVirObjsOfType(int type) override;
    void SetClipPlaneEnabled(bool on) override;
    void SetClipPlane(const CZKIMVector& normal, double distance) override;
    void SetSkylineFilter(bool on) override;
    void SetStereoTestMode(bool on) override;

    // Drops what belongs to the loaded world: virtual objects, controller,
    // view cube and outline. Run before every world load.
    void Reset();
    // Run once after every world load.
    void SetUpWorld();
    // Controller, view cube, outline and virtual objects, once per frame.
    void UpdateFrame();
    // The stereo test frame, or the head-mounted display's.
    void RenderWorldHook();
    // The nodes as the camera sees them into the texture, through
    // "fetch_buffers_post"; false when the render fails.
    bool RenderCameraToTexture(const Unigine::Ptr<Unigine::Texture>& texture, const Unigine::Ptr<Unigine::Camera>& camera,
                               const Unigine::Vector<Unigine::Ptr<Unigine::Node>>& nodes);
    // Null without a set-up world.
    CZKUNPlayerController* GetPlayerController() const { return m_controller.get(); }
    CZKUNViewCube* GetViewCube() const { return m_viewCube.get(); }
    bool IsViewCubeVisible() const { return m_viewCubeVisible; }
    bool IsStereoTestMode() const { return m_stereoTest; }
    Unigine::Ptr<Unigine::Node> GetEditorNode(int index);
    // A new engine mesh filled from the cluster's mesh.
    Unigine::Ptr<Unigine::Mesh> CopyClusterMesh(const Unigine::Ptr<Unigine::ObjectMeshCluster>& cluster);

    bool PickTerrain(int x, int y, CZKIMPosition& point) override;
    bool IntersectSegment(const CZKIMPosition& p0, const CZKIMPosition& p1, CZKIMPosition& point) override;
    bool PickPoint(int x, int y, CZKIMPosition& point) override;
    // The first instance and surface of a cluster that the ray meets wins, in
    // their order, not the nearest one.
    bool PickTriangle(int x, int y, std::vector<CZKIMPosition>& points) override;
    bool PickGroundPoint(int x, int y, CZKIMPosition& point) override;

private:
    void UpdateOutline();
    void RenderStereoTestFrame();
    void CopyRenderBuffers(Unigine::Renderer* renderer);

    IZKUNContext* m_owner;
    std::unique_ptr<CZKUNPlayerController> m_controller;
    std::unique_ptr<CZKUNViewCube> m_viewCube;
    bool m_viewCubeVisible = false;
    Unigine::Ptr<Unigine::Node> m_outline;
    bool m_outlineVisible = true;
    bool m_stereoTest = false;
    std::set<IZKUNVirObj*> m_virObjs;
    CZKUNGraph m_virObjRoot;
    Unigine::Ptr<Unigine::Viewport> m_renderViewport;
    Unigine::Ptr<Unigine::TextureRender> m_renderTarget;
    Unigine::Ptr<Unigine::Texture> m_targetTexture;
};

}  // namespace ZKSmartUnigine
