#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace zkos {
class NamedMutex;
}

namespace HalvoEditor {

// One running instance per application id and user: the first start holds
// the named mutex of the id for its lifetime and listens on a local socket
// beside it, both in the user's own runtime folder; a later start finds the
// mutex held and says so on that socket before it gives up (its arguments
// stay its own: they may hold a login).
class CSingleInstance : public QObject {
    Q_OBJECT

public:
    // A second start only says one short line: the socket takes at most this
    // many connections at a time, each for at most this long and this many bytes.
    static constexpr int kMaxConnections = 4;
    static constexpr int kSilentMs = 2000;
    static constexpr int kMaxLineBytes = 64;

    explicit CSingleInstance(const QString& id, QObject* parent = nullptr);
    ~CSingleInstance() override;
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when another process of the id runs: this one then holds nothing,
    // and the running one has been told of this start (as far as its socket
    // answers within a second).
    bool isRunning() const { return m_otherRunning; }
    // The socket a running instance listens on; empty without a runtime folder.
    QString socketPath() const { return m_socketPath; }

signals:
    // In the running instance: another start gave up.
    void anotherStart();

private:
    void listen();
    void accept(QLocalSocket* socket);
    static void tellRunning(const QString& socketPath);

    std::unique_ptr<zkos::NamedMutex> m_lock;
    QString m_socketPath;
    bool m_otherRunning = false;
    QLocalServer* m_server = nullptr;  // child; only while this instance holds the lock
    int m_connections = 0;
};

}  // namespace HalvoEditor
