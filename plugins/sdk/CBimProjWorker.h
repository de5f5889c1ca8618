#pragma once

#include <QJsonArray>
#include <QObject>

namespace HalvoPlugin {

// Fetches the BIM and DWG relation lists of the session's enterprise on its
// own thread.
class CBimProjWorker : public QObject {
    Q_OBJECT

signals:
    void sigSyncBimProjList(QJsonArray array, bool bSuccess);

public slots:
    void getBimProjList();
    void getDWGBimProjList();

private:
    void fetch(const QString& route, bool dwg);
};

}  // namespace HalvoPlugin
