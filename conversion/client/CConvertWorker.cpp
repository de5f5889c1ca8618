/*
 * Gives each conversion a session of its own: the convert slots build a request, and Start opens a
 * session under the request's id and sends the request once it is connected. Replies return
 * through the session's readyRead signal and leave as one signal per kind. m_owned decides how
 * long a session lives, while m_sessions holds bare pointers for lookup, so an entry leaves the
 * map before its session is destroyed. Starting a session runs nested event loops, so other slots
 * can run in the middle of Start; a session still starting is therefore cancelled, not deleted.
 */
#include "conversion/client/CConvertWorker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "conversion/client/CSession.h"
#include "conversion/protocol/ConverterFrame.h"
#include "conversion/protocol/ConverterLaunchArgs.h"
#include "conversion/protocol/ConvertProtocol.h"

namespace VXMConvertCommon {

namespace {

using ConvertProtocol::ConvertKind;
using ConvertProtocol::ConvertReply;
using ConvertProtocol::ConvertRequest;

// Reads the properties of the application object at each start, so a changed token or cookie
// reaches the next session; a property never set gives an empty string. The application object
// must exist.
ConvertProtocol::ConverterLaunchArgs LaunchArgs(const QString& sessionName) {
    const QCoreApplication* app = QCoreApplication::instance();
    ConvertProtocol::ConverterLaunchArgs args;
    args.token = app->property("token").toString();
    args.serverAddr = app->property("serverAddr").toString();
    args.sessionName = sessionName;
    args.cookies = app->property("cookies").toString();
    return args;
}

QString ConverterProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/VXMConverter");
}

}  // namespace

CConvertWorker::CConvertWorker() = default;

CConvertWorker::~CConvertWorker() {
    // Sessions report their end while they are destroyed; nobody is left to hear it.
    for (const std::unique_ptr<CSession>& session : m_owned) session->disconnect(this);
    m_sessions.clear();
    m_owned.clear();
}

void CConvertWorker::onConvertVxm(const QString& uid, const QString& file, int nConvertType) {
    Start(ConvertRequest::vxm(uid, file, nConvertType), uid);
}

void CConvertWorker::onConvertZkg(const QString& compID, const QString& bimGuid, const QStringList& outlineModelGuid,
                                  bool asComp) {
    Start(ConvertRequest::zkg(compID, bimGuid, outlineModelGuid, asComp), compID);
}

void CConvertWorker::onConvertDwg(const QString& projGuid, const QString& file) {
    Start(ConvertRequest::dwg(projGuid, file), projGuid);
}

// Named by the project, as a DWG conversion is: while one of the two is at work for a project, the
// other is refused.
void CConvertWorker::onConvertFBX(const QString& projGuid, const QString& file) {
    Start(ConvertRequest::fbx(projGuid, file), projGuid);
}

void CConvertWorker::Start(const ConvertRequest& request, const QString& sessionName) {
    const int failed = int(ConvertProtocol::ConvertState::ConvertFailed);
    if (!ConvertProtocol::isValidSessionName(sessionName)) {
        ReportReply(ConvertReply::to(request, failed));
        return;
    }
    if (!EndPrevious(sessionName)) {
        ConvertReply refused = ConvertReply::to(request, failed);
        refused.reason = QStringLiteral("同名转换仍在进行: ") + sessionName;
        ReportReply(refused);
        return;
    }
    // Owned and connected before the start, so that signals sent during its pauses arrive. The
    // bare pointer stays valid when a nested Start grows the vector, since only the owning
    // pointers move.
    m_owned.push_back(std::make_unique<CSession>());
    CSession* session = m_owned.back().get();
    connect(session, &CSession::readyRead, this, &CConvertWorker::onReadyRead);
    connect(session, &CSession::disconnected, this, &CConvertWorker::onSessionDisconnect);
    m_sessions.insert(sessionName, session);

    const ConvertProtocol::ConverterLaunchArgs args = LaunchArgs(sessionName);
    // The secrets go in through standard input, because other processes can list a command line.
    const QStringList arguments{QString::fromUtf8(args.toPublicArgument())};
    // The pauses of the start run this thread's events: a cancel or a quit
    // handled there leaves the session to be ended here.
    const bool started = session->StartSession(sessionName, ConverterProgram(), arguments, args.secretsText());
    // Asked before the result: a cancelled start also returns false, but must not be reported as a
    // failed conversion.
    if (session->IsCancelled()) {
        Destroy(session);
        return;
    }
    if (!started) {
        // A program that never started has reported no end, so the failed reply is its only news.
        // One that ended during the start was already announced by sessionDisconnected.
        if (!session->EndReported()) ReportReply(ConvertReply::to(request, failed));
        // Once this process has stopped, a nested Start can have put a newer session under the
        // name; that entry must stay.
        if (m_sessions.value(sessionName) == session) m_sessions.remove(sessionName);
        Destroy(session);
        return;
    }
    session->SendData(ConvertProtocol::encodePayload(request.toJson()));
}

// Collects first and destroys afterwards, because Destroy erases from the vector being walked and
// a refusal must leave all sessions as they were.
bool CConvertWorker::EndPrevious(const QString& sessionName) {
    std::vector<CSession*> previous;
    for (const std::unique_ptr<CSession>& session : m_owned) {
        if (session->Name() != sessionName || !session->IsRunning()) continue;
        if (session->IsStarting() || (!session->HasFinalReply() && !session->EndReported())) return false;
        previous.push_back(session.get());
    }
    for (CSession* session : previous) {
        if (m_sessions.value(sessionName) == session) m_sessions.remove(sessionName);
        // Its end is no news after its final reply, and would read as the next one's.
        session->disconnect(this);
        Destroy(session);
    }
    return true;
}

// Data that does not parse into a reply is dropped. The final mark is set before the reply goes
// out, because EndPrevious needs it to let the same name start again.
void CConvertWorker::onReadyRead(const QByteArray& data) {
    ConvertReply reply;
    if (!ConvertReply::fromJson(QJsonDocument::fromJson(data).object(), reply)) return;
    if (ConvertProtocol::isFinalState(reply.state))
        if (auto* session = qobject_cast<CSession*>(sender())) session->MarkFinalReply();
    ReportReply(reply);
}

void CConvertWorker::ReportReply(const ConvertReply& reply) {
    // The reason goes out before the state. For a Zkg reply it is dropped, so a refused Zkg
    // request shows only its failed state.
    if (reply.kind != ConvertKind::Zkg && !reply.reason.isEmpty()) emit failReason(reply.uid, reply.reason);
    switch (reply.kind) {
    case ConvertKind::Vxm: emit readyConvertVxm(reply.uid, reply.file, reply.state); break;
    case ConvertKind::Zkg: emit readyConvertZkg(reply.compGuid, reply.gltfFiles, reply.state); break;
    case ConvertKind::Dwg: emit readyConvertDwg(reply.uid, reply.file, reply.state); break;
    case ConvertKind::FBX: emit readyConvertFBX(reply.uid, reply.file, reply.state); break;
    }
}

void CConvertWorker::onSessionDisconnect() {
    auto* session = qobject_cast<CSession*>(sender());
    if (!session) return;
    if (!session->Name().isEmpty()) emit sessionDisconnected(session->Name());
    // A session replaced under its name has nobody left to end it.
    if (m_sessions.value(session->Name()) != session && !session->IsStarting()) {
        // Deleting here would destroy the session inside its own signal, so it waits for the next
        // event loop pass. If the signal came from the session's destruction, the guarded pointer
        // is null by then.
        QPointer<CSession> ended(session);
        QTimer::singleShot(0, this, [this, ended] {
            if (ended) Destroy(ended);
        });
    }
}

void CConvertWorker::onQuit() {
    m_sessions.clear();
    // Works on a copy, because End can erase from m_owned.
    std::vector<CSession*> sessions;
    for (const std::unique_ptr<CSession>& session : m_owned) sessions.push_back(session.get());
    for (CSession* session : sessions) End(session);
}

// An unknown uid is ignored. A cancelled session keeps its name busy while it starts and its
// process runs, since EndPrevious searches m_owned and not the map.
void CConvertWorker::onQuitWithUid(const QString& uid) {
    CSession* session = m_sessions.value(uid);
    if (!session) return;
    m_sessions.remove(uid);
    End(session);
}

// A starting session is still in use by StartSession further up the call stack, so it is only
// flagged; Start destroys it on return.
void CConvertWorker::End(CSession* session) {
    if (session->IsStarting()) {
        session->Cancel();
        return;
    }
    Destroy(session);
}

// Blocks until the session's destructor has ended its process. A pointer no longer owned is
// compared but never dereferenced, so a second call does nothing.
void CConvertWorker::Destroy(CSession* session) {
    const auto owned = std::find_if(m_owned.begin(), m_owned.end(),
                                    [session](const std::unique_ptr<CSession>& item) { return item.get() == session; });
    if (owned == m_owned.end()) return;
    // Taken out first: the session reports its end while it is destroyed.
    std::unique_ptr<CSession> doomed = std::move(*owned);
    m_owned.erase(owned);
    doomed.reset();
}

}  // namespace VXMConvertCommon
