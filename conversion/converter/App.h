#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <sys/types.h>

#include <memory>

#include "platform/os/NamedMutex.h"

namespace NWConverter {

class CConverter;
class CIPC;
class ParentWatch;
class QuitSignals;

// The converter program: the local server on the socket thread, the
// conversion on the worker thread, dispatch and the quit rules here on the
// main thread.
class App : public QCoreApplication
{
    Q_OBJECT
public:
    // Exit code of a converter that could not start its conversion service.
    static constexpr int kStartFailed = 1;

    // startedBy: the parent process id, read first thing in main.
    App(int& argc, char** argv, pid_t startedBy);
    ~App() override;

    // Reads the launch argument, starts both threads, opens the server and
    // starts the model database; false, with a warning, on a bad argument.
    bool Init();

signals:
    void notifyIpcInit(const QString& serverName);
    void notifyIpcBroadcast(const QByteArray& data);
    void notifyConverterInit(const QString& serverAddress, const QString& token, const QString& strCookie);
    void notifyConverterVxm(const QString& uid, const QString& vxmFilePath, bool levelModel,
                            bool levelPerformanceFirst);
    void notifyConverterZkg(const QString& compGuid, const QString& bimGuid, const QStringList& outlineModels,
                            bool asComp);
    void notifyConverterDwg(const QString& projGuid, const QString& vxmFilePath);
    void notifyConverterFBX(const QString& projGuid, const QString& FilePath);

public slots:
    void onReadyInit(bool ok);
    void onReadyRead(const QByteArray& data);
    void onDisconnected(int remaining);
    void onSendConvertInfo(const QJsonObject& obj);

private slots:
    void onParentGone();
    void onQuitRequested();

private:
    void wire();

    QStringList m_args;
    pid_t m_startedBy;
    // Held while this converter serves its session name, so that a second one
    // of the name never takes its socket; the kernel lets go when it dies.
    std::unique_ptr<zkos::NamedMutex> m_sessionLock;
    bool m_sessionLocked = false;
    // Requests dispatched whose final reply has not been broadcast yet.
    int m_pending = 0;
    bool m_busy = false;
    // Quits a while after the last final reply; a later request stops it.
    QTimer m_quitTimer;
    QThread m_socketThread;
    QThread m_workerThread;
    CIPC* m_ipc = nullptr;
    CConverter* m_converter = nullptr;
    ParentWatch* m_parentWatch = nullptr;
    QuitSignals* m_quitSignals = nullptr;
};

}  // namespace NWConverter
