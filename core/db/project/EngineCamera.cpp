/*
 * Copies the camera the engine reports, field by field and unconverted, into the record used for
 * streaming.
 */
#include "core/db/project/EngineCamera.h"

#include "core/engine/api/IZKUNEngineMgr.h"

namespace ZKSmartDB {

ZKSmartPyramid::SZKTLCamera ReadEngineCamera(ZKSmartUnigine::IZKUNEngineMgr& engine)
{
    ZKSmartUnigine::SZKUNCameraInfo info;
    // Set before the call, so that a GetCameraInfo that leaves the aspect alone still gives 1.
    info.aspect = 1.0;
    engine.GetCameraInfo(info);
    ZKSmartPyramid::SZKTLCamera camera;
    camera.position = info.position;
    camera.direction = info.direction;
    camera.up = info.up;
    camera.nearPlane = info.nearPlane;
    camera.farPlane = info.farPlane;
    camera.fov = info.fov;
    camera.aspect = info.aspect;
    return camera;
}

}  // namespace ZKSmartDB
