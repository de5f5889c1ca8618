#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/director/IZKUNDirector.h"
#include "platform/engine/App.h"

// A context from the director whose engine runs headless on the given data
// folder at a fixed 1/60 s step, its startup world set up; options such as
// {"-video_app", "null"} are added to the command line. One lives at a time;
// the director goes with it, so the next one starts a fresh engine.
class HeadlessContext {
public:
    explicit HeadlessContext(const std::string& dataFolder, const std::vector<std::string>& options = {}) {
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
