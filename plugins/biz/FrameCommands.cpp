/*
 * Minimises, maximises or restores, closes and activates the business main window, which is looked
 * up anew on each run.
 */
#include "plugins/biz/FrameCommands.h"

#include "framework/kernel/ThreadController.h"
#include "plugins/biz/BizLookup.h"

namespace BIZHUB {

bool CMinszCommand::Execute() {
    if (QWidget* window = FindMainWindow()) window->showMinimized();
    return true;
}

bool CMaxszCommand::Execute() {
    if (QWidget* window = FindMainWindow())
        window->isMaximized() ? window->showNormal() : window->showMaximized();
    return true;
}

bool CCloseCommand::Execute() {
    // Done whether or not a view context is found, so the threads are told to quit even when there
    // is nothing to close.
    QORA::ThreadController::getInstance()->quitAll();
    if (IBizViewContext* context = FindViewContext()) context->CloseMainWindow();
    return true;
}

bool CActiveCommand::Execute() {
    if (QWidget* window = FindMainWindow()) window->activateWindow();
    return true;
}

}  // namespace BIZHUB
