#pragma once

// The home page's work for one project operation, run as a task of the home
// page's scope; the project manager waits for that scope before it ends.
#include <QString>

#include "framework/kernel/ProjectTasks.h"

namespace HalvoEditor {

class CAsyncWorker {
public:
    enum Mode { DownLoad = 0, UploadIncremental = 1, UploadFull = 2, Update = 3, Sync = 4 };

    // The scope of every task of the home page.
    static constexpr const char* kScope = "home";

    // The operation's result; a failure carries the project manager's reason,
    // read on the task's thread right after the failing call, so that it is
    // this operation's and no later one's.
    static QORA::TaskResult Run(int mode, const QString& guid);
};

}  // namespace HalvoEditor
