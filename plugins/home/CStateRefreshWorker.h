#pragma once

// The five-minute refresh's work: asks the service for the state of each
// card's project, as a task of the home page.
#include <QSet>
#include <QString>

#include <vector>

#include "framework/kernel/ProjectTasks.h"

namespace HalvoEditor {

class CStateRefreshWorker {
public:
    struct Query {
        QString guid;
        // Found in the window's thread: the work opens no project.
        QSet<QString> related;
    };
    // Its value: guid → state of each project whose query succeeded (a QVariantMap).
    static QORA::TaskResult Run(const std::vector<Query>& queries);
};

}  // namespace HalvoEditor
