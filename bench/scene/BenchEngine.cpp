/*
 * Starts an engine context from command-line style arguments and runs its first frame before the
 * caller receives ownership. Later frames go through the global App, not through the context.
 */
#include "BenchEngine.h"

#include <vector>

#include "core/engine/host/director/IZKUNDirector.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/App.h"

namespace ZKSmartUnigine {

std::unique_ptr<IZKUNContext> StartBenchEngine(const std::string& dataPath, int width, int height) {
    std::unique_ptr<IZKUNContext> context(GetIUNDirector()->CreateContext(nullptr));
    std::vector<std::string> words = {"bench", "-data_path", dataPath, "-video_width", std::to_string(width),
                                      "-video_height", std::to_string(height)};
    // The pointers refer to the strings in words, which must stay unchanged and alive until
    // StartEngine returns.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    if (!context || !context->StartEngine(int(argv.size()), argv.data())) return nullptr;
    BenchFrame();
    return context;
}

void BenchFrame() {
    Unigine::App::get()->update();
    Unigine::App::get()->swap();
}

ZKSmartFormat::SZKFTGuid NewBenchGuid() {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    return guid;
}

}  // namespace ZKSmartUnigine
