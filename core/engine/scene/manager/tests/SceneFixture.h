#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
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

    // Canonical GUID text ending in n.
    static ZKSmartFormat::SZKFTGuid Guid(int n) {
        char text[40];
        std::snprintf(text, sizeof text, "6f1c2a00-0000-4000-8000-%012d", n);
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(std::wstring(text, text + 36));
        return guid;
    }
    // A dummy the world keeps, as scene objects make their nodes.
    static Unigine::Ptr<Unigine::Node> WorldDummy(const char* name) {
        Unigine::Ptr<Unigine::Node> node = Unigine::NodeDummy::create();
        node->setName(name);
        node->release();
        return node;
    }

    ZKSmartUnigine::CZKUNSceneManager scene{nullptr};
};
