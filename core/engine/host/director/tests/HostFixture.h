#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/director/IZKUNDirector.h"
#include "platform/engine/App.h"
#include "testing/TempDir.h"
#include "testing/engine/EngineData.h"

// A context from the director with its engine started headless on a fresh data
// folder ("<temp>/Data/", mixed case on purpose, with the generated engine data)
// at a fixed 1/60 s step.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_context.reset(ZKSmartUnigine::GetIUNDirector()->CreateContext(nullptr));
        ASSERT_TRUE(m_context);
    }
    void TearDown() override {
        m_context.reset();
        ZKSmartUnigine::FreeIUNDirector();
    }

    bool StartEngine() {
        std::string output;
        if (!installEngineData(m_temp.path() / "Data", output)) {
            ADD_FAILURE() << output;
            return false;
        }
        std::vector<std::string> words = {"engine", "-data_path", DataFolder(), "-game_ifps", "0.0166666667"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        return m_context->StartEngine(int(argv.size()), argv.data());
    }
    // Starts and runs the first frame, which sets up the (empty) startup world.
    void StartAndSettle() {
        ASSERT_TRUE(StartEngine());
        Frame();
    }
    void Frame() {
        Unigine::App::get()->update();
        Unigine::App::get()->swap();
    }
    std::string DataFolder() const { return (m_temp.path() / "Data").string() + "/"; }
    void WriteData(const std::string& relative, const std::string& content) const {
        m_temp.write("Data/" + relative, content);
    }
    void WriteWorld(const std::string& name, const std::string& nodes = "") const {
        WriteData(name + ".world", "<world version=\"2.5.0.2\">" + nodes + "</world>");
    }

    TempDir m_temp{"zkun-host"};
    std::unique_ptr<ZKSmartUnigine::IZKUNContext> m_context;
};

// Records what the context tells it.
struct RecordingObserver : ZKSmartUnigine::IZKUNContextObserver {
    void OnWorldLoaded() override { ++worldsLoaded; }
    void OnUpdate() override { ++updates; }
    int worldsLoaded = 0;
    int updates = 0;
};
