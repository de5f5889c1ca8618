#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace zkos {
class NamedMutex;
}

namespace HalvoEditor {

// One running instance per application id and user: the first start holds
// the named mutex of the id for its lifetime and listens on a local socket
// beside it; a later start finds the mutex held and says so on that socket
// before it gives up (its arguments stay its own: they may hold a login).
class CSingleInstance : public QObject {
    Q_OBJECT

public:
    explicit CSingleInstance(const QString& id, QObject* parent = nullptr);
    ~CSingleInstance() override;
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when another process of the id runs: this one then holds nothing,
    // and the running one has been told of this start (as far as its socket
    // answers within a second).
    bool isRunning() const { return !m_server; }

signals:
    // In the running instance: another start gave up.
    void anotherStart();

private:
    void listen(const QString& socketPath);
    static void tellRunning(const QString& socketPath);

    std::unique_ptr<zkos::NamedMutex> m_lock;
    QLocalServer* m_server = nullptr;  // child; only while this instance holds the lock
};

}  // namespace HalvoEditor
