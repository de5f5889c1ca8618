#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/manager/tests/TestGuid.h"
#include "platform/engine/Node.h"
#include "platform/engine/detail/WorldLoader.h"

// A scene manager without a context; tests that need the world's tables or
// scene root run InitScene. Every test ends without world or editor nodes.
class SceneFixture : public ::testing::Test {
protected:
    void TearDown() override {
        scene.ResetScene();
        Unigine::detail::WorldLoader::unload();
    }

    static ZKSmartFormat::SZKFTGuid Guid(int n) { return TestGuid(n); }
    // A dummy the world keeps, as scene objects make their nodes.
    static Unigine::Ptr<Unigine::Node> WorldDummy(const char* name) {
        Unigine::Ptr<Unigine::Node> node = Unigine::NodeDummy::create();
        node->setName(name);
        node->release();
        return node;
    }

    ZKSmartUnigine::CZKUNSceneManager scene{nullptr};
};
