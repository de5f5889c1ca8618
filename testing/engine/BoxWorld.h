#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Mesh.h"

inline constexpr const char* kBoxMaterialGuid = "5a0c0b1e-0000-4000-8000-00000000b0c5";

// Writes "<folder>/<name>.world": a box from -1 to 1 on every axis at the
// origin in one unlit colour ("r g b" from 0 to 1), ten units ahead of the
// world's player at (-10, 0, 0), which looks along +x as a spectator without
// angles does; the mesh and the material lie beside the world file.
// Works before the engine starts. False when a file could not be written.
inline bool writeBoxWorld(const std::filesystem::path& folder, const std::string& name, const std::string& rgb,
                          bool weather = false) {
    using Unigine::Math::vec3;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    const int surface = mesh->addSurface("box");
    const vec3 corners[8] = {vec3(-1, -1, -1), vec3(1, -1, -1), vec3(1, 1, -1), vec3(-1, 1, -1),
                             vec3(-1, -1, 1),  vec3(1, -1, 1),  vec3(1, 1, 1),  vec3(-1, 1, 1)};
    for (const vec3& corner : corners) mesh->addVertex(corner, surface);
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    for (const auto& face : faces)
        for (int corner : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(face[corner], surface);
    mesh->createNormals(surface);
    mesh->createBounds(surface);
    if (!mesh->save((folder / (name + ".mesh")).string().c_str())) return false;

    const std::string material = name + "_colour";
    std::ofstream(folder / (name + ".mat"))
        << "<material version=\"2.5.0.2\" name=\"" << material << "\" guid=\"" << kBoxMaterialGuid << "\" parent=\"vir_base\">"
        << "<parameter name=\"albedo_color\">" << rgb << " 1</parameter></material>";
    std::ofstream world(folder / (name + ".world"));
    world << "<world version=\"2.5.0.2\"><materials><library>" << name << ".mat</library></materials>";
    if (weather)
        world << "<script builtin=\"weather\"/><node type=\"NodeLayer\" name=\"weathermgr\">"
              << "<node type=\"NodeDummy\" name=\"weather_player_depend\"/>"
              << "<node type=\"ObjectSky\" name=\"weather_sky\"/><node type=\"ObjectMeshStatic\" "
              << "name=\"weather_earth\"><mesh_name>" << name << ".mesh</mesh_name></node>"
              << "<node type=\"LightWorld\" name=\"weather_sun\"><light color=\"1 1 1 1\" intensity=\"1\"/>"
              << "<node type=\"ObjectSky\" name=\"weather_starsky\"/></node></node>";
    world
          << "<node type=\"PlayerSpectator\" name=\"" << name << "_camera\">"
          << "<transform>1 0 0 0 0 1 0 0 0 0 1 0 -10 0 0 1</transform></node>"
          << "<node type=\"ObjectMeshStatic\" name=\"" << name << "\"><mesh_name>" << name << ".mesh</mesh_name>"
          << "<surface name=\"box\" material=\"" << kBoxMaterialGuid << "\"/></node></world>";
    return bool(world);
}
