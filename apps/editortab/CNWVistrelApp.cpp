/*
 * Starts the tab's log, then turns off Qt's habit of quitting with the last window.
 */
#include "apps/editortab/CNWVistrelApp.h"

#include "framework/utility/Logger.h"

namespace QORA {

CNWVistrelApp::CNWVistrelApp(int& argc, char** argv) : QApplication(argc, argv) {
    Logger::initLog(QStringLiteral("Log/HalvoEditorTab"), 1024, true);
    setQuitOnLastWindowClosed(false);
}

}  // namespace QORA
