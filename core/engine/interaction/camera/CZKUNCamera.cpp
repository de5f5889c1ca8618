/*
 * Sets up an engine camera and measures how much of the sky above it is open. RenderLightmap
 * renders a cube image around the camera, uses the vertices of a unit sphere as sample directions
 * into it, and writes each result to the texel given by that vertex's uv while counting the
 * blocked ones.
 */
#include "core/engine/interaction/camera/CZKUNCamera.h"

#include <algorithm>

#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Render.h"

namespace ZKSmartUnigine {

using Unigine::Image;
using Unigine::Ptr;

namespace {

// As many segments as the map has texels a side, so neighbouring samples land about one texel
// apart; a coarser sphere would leave gaps in the map.
constexpr int kSphereSegments = 512;

Image::Pixel Rgba(int r, int g, int b, int a) {
    Image::Pixel pixel;
    pixel.i[0] = r;
    pixel.i[1] = g;
    pixel.i[2] = b;
    pixel.i[3] = a;
    return pixel;
}

// A texture coordinate of 1 is the last texel, not one past it.
int Texel(float coordinate, int size) {
    return std::clamp(int(coordinate * float(size)), 0, size - 1);
}

}  // namespace

CZKUNCamera::CZKUNCamera() : m_camera(Unigine::Camera::create()) {}

CZKUNCamera::CZKUNCamera(const Ptr<Unigine::Camera>& camera) : m_camera(camera) {}

void CZKUNCamera::SetProjection(float fov, float aspect, float zNear, float zFar) {
    m_camera->setProjection(Unigine::Math::perspective(fov, aspect, zNear, zFar));
}

void CZKUNCamera::SetModeView(const CZKIMPosition& position, const CZKIMVector& direction, const CZKIMVector& up) {
    const Unigine::Math::dvec3 eye = CvtPositionToDVec3(position);
    const Unigine::Math::dvec3 upward(CvtVectorToVec3(up));
    // lookAt wants a point to look at, so the direction is added to the eye.
    m_camera->setModelview(Unigine::Math::lookAt(eye, eye + CvtVectorToDVec3(direction), upward));
}

float CZKUNCamera::RenderLightmap(CZKUNImage& image) {
    const Ptr<Image> cube = Image::create();
    const Ptr<Image> lightmap = Image::create();
    lightmap->create2D(kLightmapSize, kLightmapSize, Image::FORMAT_RGBA8, 1, 1, 1);
    const bool rendered = Unigine::Render::get()->renderImageCube(m_camera, cube, kLightmapSize, 0, 1, 0) != 0;

    const Ptr<Unigine::Mesh> sphere = Unigine::Mesh::create();
    Unigine::Primitives::createSphere(1.0f, kSphereSegments, kSphereSegments)->getMesh(sphere);
    const int count = sphere->getNumVertex(0);
    const Image::Pixel blocked = Rgba(255, 0, 0, 255), open = Rgba(255, 255, 255, 100);
    int hits = 0;
    for (int i = 0; i < count; ++i) {
        const Unigine::Math::vec3 p = sphere->getVertex(i, 0);
        const Unigine::Math::vec2 uv = sphere->getTexCoord0(i, 0);
        // A failed render skips the cube lookup and counts as open everywhere, giving an all-white
        // map and a result of 1.
        const bool drawn = rendered && cube->getCube(p).i[3] == 255 && p.z >= 0.0f;
        if (drawn) ++hits;
        lightmap->set2D(Texel(uv.x, kLightmapSize), Texel(uv.y, kLightmapSize), drawn ? blocked : open);
    }
    image.SetImage(lightmap);
    // Avoids dividing by zero below. With 1000 vertices, 500 stand for the upper half, so 250 hits
    // give 1 - 250 / 500 = 0.5.
    if (count == 0) return 1.0f;
    // The equator counts in both halves, so a closed hemisphere would come out slightly below 0.
    return std::max(0.0f, 1.0f - float(hits) / (float(count) / 2.0f));
}

}  // namespace ZKSmartUnigine
