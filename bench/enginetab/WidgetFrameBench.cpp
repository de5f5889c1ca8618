// Frames per second of the engine in the render widget (a 1280 x 720 window
// on a virtual X server, shown through EGL), each frame asked for as the editor
// asks for one (the widget repainted) and timed until the viewport has drawn
// it, against the engine rendering the same scene headless, on llvmpipe: 1,000
// boxes of one unlit colour. The widget's engine runs first and is shut down
// before the headless one starts; one engine runs at a time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/director/IZKUNDirector.h"
#include "framework/kernel/IFramework.h"
#include "platform/engine/App.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Objects.h"
#include "plugins/engine/context/CUnigineContextMgr.h"
#include "plugins/engine/widget/CViewport.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/XvfbServer.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/QtTestApp.h"

namespace {

using namespace QORA::UNIGINE;
using namespace Unigine;

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int COLUMNS = 40, ROWS = 25;  // 1,000 boxes

// The folder the engine starts on beside the program, with a final "/".
std::string DataFolder() {
    return QCoreApplication::applicationDirPath().toStdString() + "/data/";
}

// 1,000 boxes of the box world's mesh in a 40 x 25 grid ahead of the startup camera.
std::vector<Ptr<ObjectMeshStatic>> BuildScene() {
    const Ptr<Mesh> mesh = Mesh::create((DataFolder() + "bench_box.mesh").c_str());
    // Made once: the engine's second start in the process does not bring the base materials back.
    static const Ptr<Material> material = [] {
        const Ptr<Material> made = Materials::get()->findMaterial("vir_base")->inherit("bench_box");
        made->setParameterFloat4(made->findParameter("albedo_color"), Math::vec4(1, 0, 0, 1));
        return made;
    }();
    std::vector<Ptr<ObjectMeshStatic>> boxes;
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            const Ptr<ObjectMeshStatic> box = ObjectMeshStatic::create(mesh);
            box->setMaterial(material, "*");
            box->setWorldPosition(Math::dvec3(60, (column - COLUMNS / 2) * 2.5, (row - ROWS / 2) * 2.5));
            boxes.push_back(box);
        }
    return boxes;
}

struct ContextReady : IUnigineContextCallBack {
    void OnContextReady() override { ready = true; }
    bool ready = false;
};

// The engine in the render widget of a window, as the editor tab shows it.
struct WidgetEngine {
    XvfbServer xvfb;
    std::unique_ptr<QWidget> window;
    ContextReady context;
    std::vector<Ptr<ObjectMeshStatic>> scene;
    bool started = false;
    std::string failure = "the engine did not start in the widget";

    WidgetEngine() {
        std::string& reason = failure;
        if (!qtTestAppOnXvfb(xvfb, reason, "1280x800x24")) return;
        std::error_code error;
        std::filesystem::remove_all(DataFolder(), error);
        if (!installEngineData(std::filesystem::path(DataFolder()).parent_path(), reason) || !writeBoxWorld(DataFolder(), "bench_box", "1 0 0")) return;
        std::ofstream(DataFolder() + "engine.cfg") << "<config><item name=\"video_width\">" << WIDTH
                                                   << "</item><item name=\"video_height\">" << HEIGHT
                                                   << "</item></config>";
        QORA::GetFramework()->RegisterMgrObject(new CUnigineContextMgr);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Manager()->GetUnigineWidget()->GetWidget());
        window->setGeometry(0, 0, WIDTH, HEIGHT);
        window->show();
        if (!Manager()->CreateViewport(&context)) return;
        if (!waitUntil([this] { return context.ready; }, 60000)) {
            failure = "no context ready";
            return;
        }
        scene = BuildScene();
        started = true;
    }
    ~WidgetEngine() { Stop(); }
    void Stop() {
        if (!started) return;
        scene.clear();
        QORA::GetFramework()->UnRegisterMgrObject(kContextMgrName);
        window.reset();
        started = false;
    }
    static IUnigineContextMgr* Manager() {
        return dynamic_cast<IUnigineContextMgr*>(QORA::GetFramework()->GetMgrObject(kContextMgrName));
    }
    // Repaints the widget and waits until the viewport has drawn a frame since.
    bool DrawFrame() {
        const CViewport* viewport = Manager()->GetViewport();
        const int next = viewport->FramesDrawn() + 1;
        Manager()->GetUnigineWidget()->GetWidget()->update();
        return waitUntil([&] { return viewport->FramesDrawn() >= next; }, 10000);
    }
};

WidgetEngine& widgetEngine() {
    static WidgetEngine* engine = new WidgetEngine;
    return *engine;
}

// The same engine started headless, after the widget's has stopped.
struct HeadlessEngine {
    std::unique_ptr<ZKSmartUnigine::IZKUNContext> context;
    std::vector<Ptr<ObjectMeshStatic>> scene;

    HeadlessEngine() {
        widgetEngine().Stop();
        context.reset(ZKSmartUnigine::GetIUNDirector()->CreateContext(nullptr));
        std::vector<std::string> words = {"engine", "-data_path", DataFolder(), "-video_width",
                                          std::to_string(WIDTH), "-video_height", std::to_string(HEIGHT)};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        if (!context || !context->StartEngine(int(argv.size()), argv.data())) {
            context.reset();
            return;
        }
        Frame();
        scene = BuildScene();
    }
    static void Frame() {
        App::get()->update();
        App::get()->render();
        App::get()->swap();
    }
};

HeadlessEngine& headlessEngine() {
    static HeadlessEngine* engine = new HeadlessEngine;
    return *engine;
}

void BM_WidgetFrame(benchmark::State& state) {
    WidgetEngine& engine = widgetEngine();
    if (!engine.started) return state.SkipWithError(engine.failure.c_str());
    for (auto _ : state)
        if (!engine.DrawFrame()) return state.SkipWithError("no frame drawn after a repaint");
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WidgetFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessFrame(benchmark::State& state) {
    if (!headlessEngine().context) return state.SkipWithError("the headless engine did not start");
    for (auto _ : state) HeadlessEngine::Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
