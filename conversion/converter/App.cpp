/*
 * Runs the converter process from the main thread: a socket thread carries client traffic, a
 * worker thread converts, and App passes signals between them. A request arrives as JSON, is
 * parsed and counted here, and goes to the worker; its replies come back and are broadcast to the
 * connected clients. The count of unanswered requests decides when the process may leave. Init
 * must succeed before the event loop has anything to serve.
 */
#include "conversion/converter/App.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "conversion/converter/CConverter.h"
#include "conversion/converter/CIPC.h"
#include "conversion/converter/ConverterLog.h"
#include "conversion/converter/LaunchArgument.h"
#include "conversion/converter/ParentWatch.h"
#include "conversion/converter/QuitSignals.h"
#include "conversion/protocol/ConvertMessages.h"
#include "conversion/protocol/ConvertProtocol.h"
#include "framework/utility/Logger.h"

namespace NWConverter {

namespace {

constexpr int kQuitAfterFinalMs = 2000;
constexpr int kMaxLogFiles = 1024;

}  // namespace

App::App(int& argc, char** argv, pid_t startedBy) : QCoreApplication(argc, argv), m_startedBy(startedBy) {
    for (int i = 0; i < argc; ++i) m_args.append(QString::fromUtf8(argv[i]));
    m_quitTimer.setSingleShot(true);
    m_quitTimer.setInterval(kQuitAfterFinalMs);
    connect(&m_quitTimer, &QTimer::timeout, this, &QCoreApplication::quit);
    Logger::initLog(QStringLiteral("Log/VXMConvert"), kMaxLogFiles, true);
    NWCONVERTER_INFO << "App construct";
}

// Stops the socket thread before the worker. Each wait() returns only after its thread has run the
// deleteLater tied to finished, so CIPC and CConverter are destroyed on their own threads. A
// conversion in progress holds up the second wait until its slot returns. If Init failed early,
// the threads never started and both waits return at once.
App::~App() {
    NWCONVERTER_INFO << "App destruct";
    m_socketThread.quit();
    m_socketThread.wait();
    m_workerThread.quit();
    m_workerThread.wait();
    // The socket is closed by now: the next converter of the session may
    // start, and the session's lock file goes with this one.
    if (m_sessionLocked) m_sessionLock->unlockAndRemove();
}

bool App::Init() {
    ConvertProtocol::ConverterLaunchArgs launch;
    QString error;
    if (!ReadLaunchArgument(m_args, launch, error)) {
        NWCONVERTER_WARN << error;
        std::fprintf(stderr, "VXMConverter: %s\n", qUtf8Printable(error));
        return false;
    }

    QString reason;
    const QString serverName = ConvertProtocol::converterServerName(launch.sessionName, reason);
    if (!serverName.isEmpty()) {
        m_sessionLock = std::make_unique<zkos::NamedMutex>("VXMConverter-" + launch.sessionName.toStdString());
        // A zero timeout makes this a single try: a second converter of the same session gives up
        // at once instead of queueing behind the first.
        m_sessionLocked = m_sessionLock->tryLockFor(std::chrono::milliseconds(0));
        if (!m_sessionLock->isValid())
            reason = QString::fromStdString(m_sessionLock->error());
        else if (!m_sessionLocked)
            reason = QStringLiteral("a converter of the session %1 is running").arg(launch.sessionName);
    }
    if (!reason.isEmpty()) {
        NWCONVERTER_WARN << reason;
        std::fprintf(stderr, "VXMConverter: %s\n", qUtf8Printable(reason));
        return false;
    }
    m_ipc = new CIPC;
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    m_ipc->moveToThread(&m_socketThread);
    connect(&m_socketThread, &QThread::finished, m_ipc, &QObject::deleteLater);
    m_converter = new CConverter;
    m_converter->moveToThread(&m_workerThread);
    connect(&m_workerThread, &QThread::finished, m_converter, &QObject::deleteLater);
    // The connections must exist before the first emit below, as a signal without a receiver is
    // lost. Once connected, the init calls wait in the threads' event queues until their loops
    // run.
    wire();
    m_socketThread.start(QThread::InheritPriority);
    m_workerThread.start(QThread::InheritPriority);

    m_parentWatch = new ParentWatch(m_startedBy, this);
    connect(m_parentWatch, &ParentWatch::parentGone, this, &App::onParentGone);
    m_quitSignals = new QuitSignals(this);
    connect(m_quitSignals, &QuitSignals::quitRequested, this, &App::onQuitRequested);

    emit notifyIpcInit(serverName);
    emit notifyConverterInit(launch.serverAddr, launch.token, launch.cookies);
    return true;
}

// App lives on the main thread and the two workers on others, so these default connections are
// queued: arguments are copied, and App's slots run on the main thread. That is why m_pending and
// m_busy need no lock.
void App::wire() {
    connect(m_ipc, &CIPC::readyRead, this, &App::onReadyRead);
    connect(m_ipc, &CIPC::disconnected, this, &App::onDisconnected);
    connect(m_ipc, &CIPC::readyInit, this, &App::onReadyInit);
    connect(this, &App::notifyIpcInit, m_ipc, &CIPC::onInit);
    connect(this, &App::notifyIpcBroadcast, m_ipc, &CIPC::onBroadcastData);
    connect(m_converter, &CConverter::sendConvertInfo, this, &App::onSendConvertInfo);
    connect(m_converter, &CConverter::readyInit, this, &App::onReadyInit);
    connect(this, &App::notifyConverterInit, m_converter, &CConverter::onInit);
    connect(this, &App::notifyConverterVxm, m_converter, &CConverter::onConvertVxm);
    connect(this, &App::notifyConverterZkg, m_converter, &CConverter::onConvertZkg);
    connect(this, &App::notifyConverterDwg, m_converter, &CConverter::onConvertDwg);
    connect(this, &App::notifyConverterFBX, m_converter, &CConverter::onConvertFBX);
}

// Both the server and the database report here. Success needs no action; one failure from either
// ends the process with kStartFailed.
void App::onReadyInit(bool ok) {
    if (!ok) exit(kStartFailed);
}

// Data that is not JSON, or that fromJson refuses, is dropped before the counters and the timer
// are touched, so it neither keeps the process alive nor gets a reply.
void App::onReadyRead(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (document.isNull()) {
        NWCONVERTER_WARN << "parseError " << error.errorString();
        return;
    }
    ConvertProtocol::ConvertRequest request;
    if (!ConvertProtocol::ConvertRequest::fromJson(document.object(), request)) return;
    // A request after a final reply runs too: the quit waits for its final reply.
    m_quitTimer.stop();
    // Counted before dispatch, so the reply can only follow. With two requests m_pending is 2; the
    // first final reply makes it 1 and the process stays busy, the second makes it 0 and starts
    // the quit timer.
    ++m_pending;
    m_busy = true;
    switch (request.kind) {
    case ConvertProtocol::ConvertKind::Vxm:
        emit notifyConverterVxm(request.uid, request.file, request.levelModel, request.levelPerformanceFirst);
        break;
    case ConvertProtocol::ConvertKind::Zkg:
        emit notifyConverterZkg(request.compGuid, request.bimGuid, request.outlineModels, request.asComp);
        break;
    case ConvertProtocol::ConvertKind::Dwg:
        emit notifyConverterDwg(request.uid, request.file);
        break;
    case ConvertProtocol::ConvertKind::FBX:
        emit notifyConverterFBX(request.uid, request.file);
        break;
    }
}

void App::onDisconnected(int remaining) {
    // When the last client leaves during a conversion, the process stays; the quit timer ends it
    // after the final reply.
    if (remaining > 0 || m_busy) return;
    NWCONVERTER_INFO << "Last socket disconnect, Convert process quit.";
    quit();
}

// Broadcasts each reply, progress included, but only a final state lowers the count. The broadcast
// is merely queued to the socket thread, so it may not be written yet when the timer starts.
void App::onSendConvertInfo(const QJsonObject& obj) {
    emit notifyIpcBroadcast(ConvertProtocol::encodePayload(obj));
    if (!ConvertProtocol::isFinalState(obj.value(ConvertProtocol::kConvertState).toInt())) return;
    // The clamp keeps a surplus final reply from driving the count below zero, which would hide
    // the next request.
    m_pending = std::max(m_pending - 1, 0);
    m_busy = m_pending > 0;
    if (!m_busy) m_quitTimer.start();
}

void App::onParentGone() {
    NWCONVERTER_INFO << "Parent process gone" << (m_busy ? ", quit after the conversion." : ", Convert process quit.");
    if (!m_busy) quit();
}

// Unlike the other quit rules this one ignores m_busy, though the destructor still waits for the
// slot running on the worker.
void App::onQuitRequested() {
    NWCONVERTER_INFO << "Quit requested, Convert process quit.";
    quit();
}

}  // namespace NWConverter
