#pragma once

#include "core/engine/wrap/image/CZKUNImage.h"
#include "platform/engine/Players.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

// An engine camera for code outside the engine layer: a projection, a view
// and the light map of the open sky above the camera. Copies share the camera.
class CZKUNCamera {
public:
    CZKUNCamera();
    explicit CZKUNCamera(const Unigine::Ptr<Unigine::Camera>& camera);

    // fov in degrees.
    void SetProjection(float fov, float aspect, float zNear, float zFar);
    void SetModeView(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position,
                     const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction,
                     const ZKIM::GeometryPrimitiveResource::CZKIMVector& up);
    // Renders the surroundings into a cube image and samples it over a unit
    // sphere into a 512 x 512 map: red where something was drawn in the upper
    // hemisphere, translucent white elsewhere. Returns the open fraction of
    // the upper hemisphere, from 0 (all blocked) to 1.
    float RenderLightmap(CZKUNImage& image);
    Unigine::Ptr<Unigine::Camera> GetCameraPtr() const { return m_camera; }

    static constexpr int kLightmapSize = 512;

private:
    Unigine::Ptr<Unigine::Camera> m_camera;
};

}  // namespace ZKSmartUnigine
