// Writes the engine data generated at build time into a folder: the view-cube
// meshes and textures below "editor/resources/".
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Mesh.h"

using namespace Unigine;
using Math::vec2;
using Math::vec3;

namespace {

// Half the cube's side, and where the edge and corner bands of a face begin.
constexpr float HALF = 0.5f;
constexpr float BAND = 0.35f;
constexpr int TEXTURE_SIZE = 64;
constexpr int TEXTURE_BORDER = 3;

const char* const POSITIVE[3] = {"px", "py", "pz"};
const char* const NEGATIVE[3] = {"nx", "ny", "nz"};

vec3 axis(int a, float length) {
    vec3 v;
    v[a] = length;
    return v;
}

// A face's outward axis and sign with its tangent axes u, v (u x v outward):
// quads listed (u0, v0), (u1, v0), (u1, v1), (u0, v1) turn counter-clockwise seen from outside.
struct Face {
    int normal;
    float sign;
    int u, v;
    float uSign, vSign;
};
const Face FACES[6] = {{0, 1, 1, 2, 1, 1},  {1, 1, 2, 0, 1, 1},  {2, 1, 0, 1, 1, 1},
                       {0, -1, 2, 1, 1, 1}, {1, -1, 0, 2, 1, 1}, {2, -1, 1, 0, 1, 1}};

// Surface name of the tokens, in the order px, py, pz, nx, ny, nz.
std::string tokens(const int signs[3]) {
    std::string name;
    for (int a = 0; a < 3; ++a)
        if (signs[a] > 0) name += std::string(name.empty() ? "" : "_") + POSITIVE[a];
    for (int a = 0; a < 3; ++a)
        if (signs[a] < 0) name += std::string(name.empty() ? "" : "_") + NEGATIVE[a];
    return name;
}

int surfaceNamed(Mesh& mesh, const std::string& name) {
    const int found = mesh.findSurface(name.c_str());
    return found >= 0 ? found : mesh.addSurface(name.c_str());
}

void addQuad(Mesh& mesh, int s, const vec3 corners[4], const vec3& normal) {
    const int first = mesh.getNumVertex(s);
    const vec2 uv[4] = {vec2(0, 1), vec2(1, 1), vec2(1, 0), vec2(0, 0)};
    for (int i = 0; i < 4; ++i) {
        mesh.addVertex(corners[i], s);
        mesh.addNormal(normal, s);
        mesh.addTexCoord0(uv[i], s);
    }
    // Clockwise seen from outside: canvas polygons face the viewer when clockwise on screen.
    for (int index : {0, 2, 1, 0, 3, 2}) mesh.addCIndex(first + index, s);
}

// Each face in a 3 x 3 grid: the middle cell selects the face, the side cells
// the edge with the neighbour face, the corner cells the corner of three faces.
Ptr<Mesh> cubeMesh() {
    Ptr<Mesh> mesh = Mesh::create();
    const float cuts[4] = {-HALF, -BAND, BAND, HALF};
    for (const Face& face : FACES) {
        const vec3 normal = axis(face.normal, face.sign);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                int signs[3] = {0, 0, 0};
                signs[face.normal] = int(face.sign);
                if (i != 1) signs[face.u] = int(face.uSign) * (i == 0 ? -1 : 1);
                if (j != 1) signs[face.v] = int(face.vSign) * (j == 0 ? -1 : 1);
                const vec3 centre = axis(face.normal, face.sign * HALF);
                const auto at = [&](int a, int b) {
                    return centre + axis(face.u, face.uSign * cuts[a]) + axis(face.v, face.vSign * cuts[b]);
                };
                const vec3 corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                addQuad(*mesh, surfaceNamed(*mesh, tokens(signs)), corners, normal);
            }
    }
    mesh->createBounds();
    return mesh;
}

// One flat arrow beyond each face pointing at it: x and y arrows lie in the
// plane z = 0, z arrows in the plane x = 0 (drawn two-sided).
Ptr<Mesh> arrowMesh() {
    Ptr<Mesh> mesh = Mesh::create();
    constexpr float TIP = 0.65f, BASE = 0.85f, WIDTH = 0.15f;
    for (int a = 0; a < 3; ++a)
        for (const float sign : {1.0f, -1.0f}) {
            const int across = a == 1 ? 0 : 1;
            const int s =
                mesh->addSurface((std::string("arrow_") + (sign > 0 ? POSITIVE[a] : NEGATIVE[a])).c_str());
            const vec3 tip = axis(a, sign * TIP), base = axis(a, sign * BASE);
            const vec3 side = axis(across, WIDTH);
            const vec3 points[3] = {tip, base + side, base - side};
            const vec2 uv[3] = {vec2(0.5f, 0), vec2(1, 1), vec2(0, 1)};
            const vec3 normal = Math::normalize(Math::cross(points[1] - points[0], points[2] - points[0]));
            for (int i = 0; i < 3; ++i) {
                mesh->addVertex(points[i], s);
                mesh->addNormal(normal, s);
                mesh->addTexCoord0(uv[i], s);
                mesh->addCIndex(i, s);
            }
        }
    mesh->createBounds();
    return mesh;
}

Ptr<Image> faceTexture(const unsigned char fill[3], const unsigned char border[3]) {
    Ptr<Image> image = Image::create();
    image->create2D(TEXTURE_SIZE, TEXTURE_SIZE, Image::FORMAT_RGBA8);
    unsigned char* pixel = image->getPixels();
    for (int y = 0; y < TEXTURE_SIZE; ++y)
        for (int x = 0; x < TEXTURE_SIZE; ++x, pixel += 4) {
            const bool edge = x < TEXTURE_BORDER || y < TEXTURE_BORDER ||
                              x >= TEXTURE_SIZE - TEXTURE_BORDER || y >= TEXTURE_SIZE - TEXTURE_BORDER;
            const unsigned char* colour = edge ? border : fill;
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
            pixel[3] = 255;
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/editor/resources/";
    const unsigned char grey[3] = {200, 200, 200}, dark[3] = {90, 90, 90}, blue[3] = {120, 180, 255};
    const bool written =
        cubeMesh()->save((folder + "meshes/viewcube.mesh").c_str()) &&
        arrowMesh()->save((folder + "meshes/viewcube_arrows.mesh").c_str()) &&
        faceTexture(grey, dark)->save((folder + "textures/viewcube_untouch_d.png").c_str()) &&
        faceTexture(blue, dark)->save((folder + "textures/viewcube_touch_d.png").c_str());
    if (!written) {
        std::fprintf(stderr, "%s: can't write the engine data into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
