#pragma once

#include <QString>

#include <string>

#include "framework/kernel/ProjectTasks.h"

namespace Terrix {

// Fetches a project into the project store below the application's folder
// "data", as the work of a task: a BIM project with its model projects, any
// other alone. Its progress is the share of the model projects fetched, in
// percent; it stops between model projects when cancelled. A failure carries
// the store's reason.
class CDownLoadProjWorker {
public:
    static QORA::TaskResult DownLoadProj(const QString& projGuid, QORA::TaskControl& control);
    // The model projects assigned to a BIM project: "MODEL" ones downloaded,
    // "3DTILES" ones opened; stops at the first failure.
    static bool DownLoadBimProj(const QString& projGuid, const std::wstring& rootDir, QORA::TaskControl& control);
};

}  // namespace Terrix
