#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QString>

class QLocalSocket;

// The home page's side of an editor tab's local channel, listening under a
// fresh name: the JSON lines a test plug-in in the tab reports, and the line
// that asks it to end the tab.
class TabHomeChannel {
public:
    explicit TabHomeChannel(const QString& namePrefix);
    ~TabHomeChannel();
    bool listening() const { return server.isListening(); }
    QString name() const { return server.fullServerName(); }
    // The next report, empty when none came within timeoutMs.
    QJsonObject report(int timeoutMs);
    // Needs a connected plug-in, that is a report before.
    void quit();

private:
    QLocalServer server;
    QLocalSocket* socket = nullptr;
};
