#pragma once

#include <QByteArray>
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
    // Both need a connected plug-in, that is a report before.
    // A line to the plug-in (without its line end).
    void say(const QByteArray& line);
    // The line that asks it to end the tab.
    void quit();
    // Goes as a home page that ends does: the connection closes, the server stops.
    void leave();

private:
    QLocalServer server;
    QLocalSocket* socket = nullptr;
};
