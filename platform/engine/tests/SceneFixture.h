#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Objects.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/WorldLoader.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

// A test with its own data folder; the world's nodes are destroyed afterwards.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Unigine::detail::setDataPath(folder.path().string() + "/"); }
    void TearDown() override {
        Unigine::detail::WorldLoader::unload();
        Unigine::detail::setDataPath("");
    }

    // A square of side 2 centred on the origin in the z = 0 plane, facing +z,
    // one surface per name.
    static Unigine::Ptr<Unigine::Mesh> squareMesh(std::initializer_list<const char*> surfaces = {"square"}) {
        using Unigine::Math::vec3;
        const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        for (const char* name : surfaces) {
            const int s = mesh->addSurface(name);
            for (const vec3& v : {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)}) mesh->addVertex(v, s);
            for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
        }
        mesh->createBounds();
        return mesh;
    }

    static Unigine::Ptr<Unigine::ObjectMeshStatic> squareAt(const Unigine::Math::dvec3& position) {
        const auto object = Unigine::ObjectMeshStatic::create(squareMesh());
        object->setWorldPosition(position);
        return object;
    }

    TempDir folder;
    LogCapture log;
};
