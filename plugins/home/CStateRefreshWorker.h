#pragma once

// The five-minute refresh's worker: asks the service for the state of each
// card's project away from the window's thread.
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <vector>

#include "plugins/home/CAsyncWorker.h"

namespace HalvoEditor {

class CStateRefreshWorker : public CAsyncWorker {
    Q_OBJECT
public:
    struct Query {
        QString guid;
        // Found in the window's thread: the worker opens no project.
        QSet<QString> related;
    };
    explicit CStateRefreshWorker(std::vector<Query> queries);

signals:
    // guid → state of each project whose query succeeded.
    void sigStatesReady(QVariantMap states);

protected:
    void run() override;

private:
    std::vector<Query> m_queries;
};

}  // namespace HalvoEditor
