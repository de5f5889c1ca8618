// startup_world <data folder>: writes "default.world", the world the engine
// loads at its start, with the weather set-up "weathermgr" (camera-following
// node, sky, sun with its star sky, and the globe "weather_earth", a sphere of
// radius 1000 whose extent gives the globe's scale), and the globe's mesh and
// material below "editor/world/". Files there already are replaced.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/engine/Mesh.h"

namespace fs = std::filesystem;
using Unigine::Mesh;
using Unigine::Ptr;
using Unigine::Math::vec2;
using Unigine::Math::vec3;

namespace {

constexpr float kGlobeRadius = 1000.0f;
constexpr int kLatitudeBands = 32;
constexpr int kLongitudeBands = 64;
constexpr const char* kGlobeMesh = "editor/world/earth.mesh";
constexpr const char* kGlobeMaterial = "editor/world/earth.mat";
constexpr const char* kGlobeMaterialGuid = "0e7d3f52-9a41-4c6e-8b1d-2f5a6c0e7d31";
// The ocean's blue of the globe seen from afar.
constexpr const char* kGlobeColour = "0.16 0.34 0.62 1";
// The day's ambient light, which the sky shows, and the sun's light on top of it.
constexpr const char* kAmbientColour = "0.53 0.68 0.88 1";
constexpr const char* kAmbientIntensity = "0.6";
constexpr const char* kSunLight = "color=\"1 1 1 1\" intensity=\"0.65\"";

// A sphere around the origin with z towards the north pole, as the earth places
// longitude and latitude on it; triangles turn counter-clockwise seen from outside.
bool WriteGlobeMesh(const fs::path& file) {
    const Ptr<Mesh> mesh = Mesh::create();
    const int surface = mesh->addSurface("earth");
    for (int i = 0; i <= kLatitudeBands; ++i) {
        const double latitude = M_PI * (double(i) / kLatitudeBands - 0.5);
        for (int j = 0; j <= kLongitudeBands; ++j) {
            const double longitude = 2.0 * M_PI * double(j) / kLongitudeBands;
            const vec3 normal(float(std::cos(latitude) * std::cos(longitude)),
                              float(std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude)));
            mesh->addVertex(normal * kGlobeRadius, surface);
            mesh->addNormal(normal, surface);
            mesh->addTexCoord0(vec2(float(j) / kLongitudeBands, 1.0f - float(i) / kLatitudeBands), surface);
        }
    }
    const int row = kLongitudeBands + 1;
    for (int i = 0; i < kLatitudeBands; ++i)
        for (int j = 0; j < kLongitudeBands; ++j) {
            const int south = i * row + j;
            const int north = south + row;
            for (int corner : {south, south + 1, north + 1, south, north + 1, north}) mesh->addCIndex(corner, surface);
        }
    mesh->createBounds(surface);
    return mesh->save(file.string().c_str()) != 0;
}

bool WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

std::string GlobeMaterial() {
    return std::string("<material version=\"2.5.0.2\" name=\"weather_earth\" guid=\"") + kGlobeMaterialGuid +
           "\" parent=\"vir_base\"><options two_sided=\"1\"/><parameter name=\"albedo_color\">" + kGlobeColour +
           "</parameter></material>";
}

// The camera starts over the globe, where the earth places it once the world is loaded.
std::string World() {
    return std::string("<world version=\"2.5.0.2\"><materials><library>") + kGlobeMaterial +
           "</library></materials><script builtin=\"weather\"/>"
           "<render preset0_color=\"" + kAmbientColour + "\" preset1_intensity=\"" + kAmbientIntensity + "\"/>"
           "<node type=\"NodeLayer\" name=\"weathermgr\">"
           "<node type=\"NodeDummy\" name=\"weather_player_depend\"/>"
           "<node type=\"ObjectSky\" name=\"weather_sky\"/>"
           "<node type=\"LightWorld\" name=\"weather_sun\"><light " + kSunLight + "/>"
           "<node type=\"ObjectSky\" name=\"weather_starsky\"/></node>"
           "<node type=\"ObjectMeshStatic\" name=\"weather_earth\"><mesh_name>" + kGlobeMesh + "</mesh_name>"
           "<surface name=\"earth\" material=\"" + kGlobeMaterialGuid + "\"/></node>"
           "</node></world>";
}

void PrintUsage(std::FILE* stream, const char* program) {
    std::fprintf(stream,
                 "usage: %s <data folder>\n"
                 "Writes the editor's startup world \"default.world\" with its weather set-up into the folder.\n",
                 program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    if (argc != 2 || !*argv[1] || argv[1][0] == '-') {
        if (argc == 2 && argv[1][0] == '-')
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[1]);
        else
            std::fprintf(stderr, "%s: give one data folder\n", argv[0]);
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories((folder / kGlobeMesh).parent_path(), error);
    const bool written = WriteGlobeMesh(folder / kGlobeMesh) && WriteText(folder / kGlobeMaterial, GlobeMaterial()) &&
                         WriteText(folder / "default.world", World());
    if (!written) {
        std::fprintf(stderr, "%s: can't write the startup world into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
