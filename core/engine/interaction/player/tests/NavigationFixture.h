#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/engine/host/director/tests/HostFixture.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

// A started engine (headless, 1/60 s per frame) on an empty world, with boxes
// for the players to stand on, collide with and pick.
class NavigationTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartAndSettle();
    }
    void TearDown() override {
        m_boxes.clear();
        HostFixture::TearDown();
    }

    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) Frame();
    }

    // An axis-aligned box with faces turned outwards, Collision and
    // Intersection on, kept until the test ends.
    Unigine::Ptr<Unigine::ObjectMeshStatic> Box(const Unigine::Math::dvec3& centre,
                                                const Unigine::Math::vec3& half) {
        using Unigine::Math::vec3;
        const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        const int s = mesh->addSurface("box");
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f}) {
                vec3 normal(0, 0, 0), a(0, 0, 0), b(0, 0, 0);
                normal[axis] = side;
                a[(axis + 1) % 3] = 1.0f;
                b[(axis + 2) % 3] = 1.0f;
                if (side < 0) std::swap(a, b);  // counter-clockwise seen from outside
                const int first = mesh->getNumVertex(s);
                for (const vec3& corner : {normal - a - b, normal + a - b, normal + a + b, normal - a + b})
                    mesh->addVertex(corner * half, s);
                for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(first + index, s);
            }
        mesh->createBounds();
        const auto box = Unigine::ObjectMeshStatic::create(mesh);
        box->setWorldPosition(centre);
        m_boxes.push_back(box);
        return box;
    }

    std::vector<Unigine::Ptr<Unigine::ObjectMeshStatic>> m_boxes;
};
