#pragma once

// The orientation cube in the top right corner of the engine GUI: it mirrors
// the camera, highlights the face or arrow under the cursor and, on a click,
// turns the game player in half a second to look along that face's view.
// Each surface of the cube and arrow meshes selects the view its name gives
// with the tokens px, py, pz, nx, ny, nz; a surface without tokens turns nothing.
#include <vector>

#include "platform/engine/Gui.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Mesh.h"

namespace ZKSmartUnigine {

class CZKUNViewCube {
public:
    static constexpr const char* kCubeMesh = "editor/resources/meshes/viewcube.mesh";
    static constexpr const char* kArrowMesh = "editor/resources/meshes/viewcube_arrows.mesh";
    static constexpr const char* kNormalTexture = "editor/resources/textures/viewcube_untouch_d.png";
    static constexpr const char* kHoverTexture = "editor/resources/textures/viewcube_touch_d.png";

    explicit CZKUNViewCube(const Unigine::Ptr<Unigine::Gui>& gui);
    virtual ~CZKUNViewCube();
    CZKUNViewCube(const CZKUNViewCube&) = delete;
    CZKUNViewCube& operator=(const CZKUNViewCube&) = delete;

    // Hover, click and the running turn, once per frame.
    virtual void Update();
    virtual void Resize(int width, int height, int unused);

    // The face direction a surface name gives; (0, 0, 0) without tokens.
    static Unigine::Math::vec3 FaceDirection(const char* surfaceName);
    // The camera rotation that looks at the cube from the face side of a
    // nonzero direction.
    static Unigine::Math::quat FaceRotation(const Unigine::Math::vec3& direction);

    Unigine::Ptr<Unigine::WidgetCanvas> GetCubeCanvas() const { return cubeCanvas_; }
    Unigine::Ptr<Unigine::WidgetCanvas> GetArrowCanvas() const { return arrowCanvas_; }
    bool IsTurning() const { return turnWeight_ > 0.0f; }

private:
    Unigine::Ptr<Unigine::WidgetCanvas> BuildCanvas(const Unigine::Ptr<Unigine::Mesh>& mesh, bool twoSided);
    bool IsCursorOver(int mx, int my) const;
    void Hover(int mx, int my);
    void Click(int mx, int my);
    // Whether the press that set the GUI's focus landed on the view cube.
    bool OwnsClick() const;
    void StartTurn(size_t polygon);
    void Turn();

    Unigine::Ptr<Unigine::Gui> gui_;
    Unigine::Ptr<Unigine::WidgetHBox> box_;
    Unigine::Ptr<Unigine::WidgetCanvas> cubeCanvas_;
    Unigine::Ptr<Unigine::WidgetCanvas> arrowCanvas_;
    std::vector<Unigine::Math::vec3> faceDirections_;
    std::vector<Unigine::Math::quat> faceRotations_;
    Unigine::Math::mat4 canvasProjection_;
    Unigine::Math::mat4 screenPlacement_;
    int lastButtonState_ = 0;
    float turnWeight_ = 0.0f;
    Unigine::Math::quat targetRotation_;
    Unigine::Math::quat cubeRotation_;
    Unigine::Math::quat startRotation_;
    size_t cubePolygonCount_ = 0;
};

}  // namespace ZKSmartUnigine
