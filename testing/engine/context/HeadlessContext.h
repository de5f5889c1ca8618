#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/director/IZKUNDirector.h"
#include "platform/engine/App.h"
#include "testing/engine/EngineData.h"

// A context from the director whose engine runs headless on the given data
// folder, laid with the engine data first, at a fixed 1/60 s step, its
// startup world set up; options such as {"-video_app", "null"} are added to
// the command line. One lives at a time; the director goes with it, so the
// next one starts a fresh engine.
class HeadlessContext {
public:
    explicit HeadlessContext(const std::string& dataFolder, const std::vector<std::string>& options = {}) {
        std::filesystem::path folder(dataFolder);
        if (folder.filename().empty()) folder = folder.parent_path();
        std::string output;
        if (!installEngineData(folder, output)) {
            ADD_FAILURE() << output;
            return;
        }
        m_context.reset(ZKSmartUnigine::GetIUNDirector()->CreateContext(nullptr));
        if (!m_context) return;
        std::vector<std::string> words = {"engine", "-data_path", dataFolder, "-game_ifps", "0.0166666667"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        m_started = m_context->StartEngine(int(argv.size()), argv.data());
        if (m_started) Frame();
    }
    ~HeadlessContext() {
        m_context.reset();
        ZKSmartUnigine::FreeIUNDirector();
    }
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool IsStarted() const { return m_started; }
    ZKSmartUnigine::IZKUNContext* operator->() const { return m_context.get(); }
    ZKSmartUnigine::IZKUNContext* Get() const { return m_context.get(); }

    void Frame() {
        Unigine::App::get()->update();
        Unigine::App::get()->swap();
    }

private:
    std::unique_ptr<ZKSmartUnigine::IZKUNContext> m_context;
    bool m_started = false;
};
