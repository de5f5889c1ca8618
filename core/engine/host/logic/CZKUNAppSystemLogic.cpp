/*
 * Sets the splash image for engine start and world loading when the data folder holds the file,
 * and otherwise leaves the engine's splash alone.
 */
#include "core/engine/host/logic/CZKUNAppSystemLogic.h"

#include <string>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

namespace {

constexpr const char* kSplashFile = "comres/splash.png";

}  // namespace

int CZKUNAppSystemLogic::init() {
    const std::string path = std::string(Unigine::Engine::get()->getDataPath(0)) + kSplashFile;
    if (!CZKTLFileTool::IsFileExist(CZKTLStrTool::CvtUtf8ToWStr(path))) return 1;
    Unigine::Splash* splash = Unigine::Splash::get();
    // The engine gets the name relative to the data folder, while the file check above needs the
    // full path.
    splash->setSystemImage(kSplashFile, 0);
    splash->setWorldImage(kSplashFile, 0);
    splash->setText("");
    return 1;
}

}  // namespace ZKSmartUnigine
