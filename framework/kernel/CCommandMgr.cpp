/*
 * Runs commands by name, at once or through the event loop, and passes the events of watched
 * objects to observers and running jobs. Exec creates a command and runs it according to its type,
 * with one modal command at a time. AsynExec posts an event that customEvent turns back into an
 * Exec. As an event filter the manager notifies the observers first and then the jobs, and the
 * jobs get nothing while an exclusive observer is registered.
 */
#include "framework/kernel/CCommandMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QWidget>

#include <vector>

#include "framework/kernel/CCommandEvent.h"
#include "framework/kernel/CCommandException.h"
#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"

namespace QORA {

namespace {

// Replaces the command's own message in the exception that Exec throws; the details are kept in
// m_lastError.
const char* const stoppedMessage = "命令已经停止";

// The handlers of one watched object that may run now; copied, so that a
// handler may add or remove observers while it runs.
std::vector<IJobHandler*> handlersOf(const std::map<QObject*, std::set<IJobHandler*>>& observers, QObject* key,
                                     const std::set<IJobHandler*>* exclusive) {
    std::vector<IJobHandler*> handlers;
    const auto found = observers.find(key);
    if (found == observers.end()) return handlers;
    for (IJobHandler* handler : found->second)
        if (!exclusive || exclusive->count(handler)) handlers.push_back(handler);
    return handlers;
}

}  // namespace

CCommandMgr::~CCommandMgr() { StopAllJobs(); }

bool CCommandMgr::Exec(const QString& name, const QVariant& param) {
    // Each run gets a new instance, destroyed when Exec returns.
    const std::unique_ptr<ICommand> command = CreateReflectInstance<ICommand>(name);
    if (!command) return refuse("no command " + name);
    command->SetParam(param);
    switch (command->GetCmdType()) {
    case ICommand::Plain:
        try {
            return command->Execute();
        } catch (const CCommandException& aborted) {
            m_lastError = name + ": " + aborted.message();
            throw CCommandException(QString::fromUtf8(stoppedMessage), 0);
        }
    case ICommand::Modal:
        return execModal(*command, name, param);
    default:
        return refuse("no command " + name);
    }
}

bool CCommandMgr::refuse(const QString& reason) {
    m_lastError = reason;
    return false;
}

bool CCommandMgr::execModal(ICommand& command, const QString& name, const QVariant& param) {
    // Asking for the running command again withdraws the request; asking for
    // another records it as the next one.
    m_curCommand = m_curCommand == name ? QString() : name;
    m_curParam = param;
    if (!m_idle) return refuse("a modal command runs");
    m_idle = false;
    try {
        const bool result = command.Execute();
        m_idle = true;
        // A normal end drops any recorded request; only an aborted run passes it on.
        m_curCommand.clear();
        return result;
    } catch (const CCommandException& aborted) {
        m_lastError = name + ": " + aborted.message();
        m_idle = true;
        // Posted rather than run here, so the next command starts from the event loop after this
        // one has unwound. With no request in between, the recorded name is still that of the
        // aborted command, which is then started again.
        if (!m_curCommand.isEmpty()) QCoreApplication::postEvent(this, new CCommandEvent(m_curCommand, m_curParam));
        m_curCommand.clear();
        m_curParam = QVariant();
        // An aborted modal command counts as handled, whereas an aborted plain one throws.
        return true;
    }
}

// True means only that the event was posted; an unknown name shows up later, in m_lastError. Qt
// owns the event from here on.
bool CCommandMgr::AsynExec(const QString& name, const QVariant& param) {
    QCoreApplication::postEvent(this, new CCommandEvent(name, param));
    return true;
}

void CCommandMgr::customEvent(QEvent* event) {
    if (event->type() == CCommandEvent::EventType()) {
        const auto* command = static_cast<CCommandEvent*>(event);
        // Nothing waits for the result, and no exception may leave an event handler.
        try {
            Exec(command->name(), command->param());
        } catch (const CCommandException&) {
            qDebug() << "command aborted:" << m_lastError;
        }
    }
    QObject::customEvent(event);
}

void CCommandMgr::AddEventObserver(IJobHandler* handler, QObject* object) {
    // A null object registers the handler for the events of all watched objects.
    if (handler) m_observers[object].insert(handler);
}

void CCommandMgr::RemoveEventObserver(IJobHandler* handler) {
    for (auto& entry : m_observers) entry.second.erase(handler);
}

void CCommandMgr::AddExclusiveObserver(IJobHandler* handler) {
    if (handler) m_exclusive.insert(handler);
}

void CCommandMgr::RemoveExclusiveObserver(IJobHandler* handler) { m_exclusive.erase(handler); }

void CCommandMgr::StartJob(const QString& name, const QVariant& param, bool stopOthers) {
    if (stopOthers) StopAllJobs();
    std::shared_ptr<CJobWork> job = CreateReflectInstance<CJobWork>(name);
    if (!job) return;
    // The job joins the list only after Start returns, so events that arrive during Start do not
    // reach it.
    job->Start(param);
    m_jobs.push_back(std::move(job));
}

void CCommandMgr::StopAllJobs() {
    // Moved out first: a job's destructor may start or stop jobs.
    auto jobs = std::move(m_jobs);
    // A moved-from list has no guaranteed content, so it is emptied explicitly. The old jobs are
    // released when the function ends.
    m_jobs.clear();
}

void CCommandMgr::Reset() {
    m_idle = true;
    StopAllJobs();
    m_curCommand.clear();
    m_curParam = QVariant();
    m_observers.clear();
}

bool CCommandMgr::isBusinessMainWindow(QObject* object) const {
    // The cast gives null for a missing manager as well as for one of another type, and both count
    // as no main window.
    auto* business = dynamic_cast<BIZHUB::IBizMgr*>(GetFramework()->GetMgrObject(QStringLiteral("BIZHOST_MGR")));
    if (!business) return false;
    BIZHUB::IBizViewContext* context = business->GetViewContext();
    const QWidget* window = context ? context->GetMainWindow() : nullptr;
    return window && window == object;
}

bool CCommandMgr::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Resetting first means that this Close event no longer reaches the observers registered
    // before it.
    if (type == QEvent::Close && isBusinessMainWindow(watched)) Reset();
    if (type == QEvent::Timer) return QObject::eventFilter(watched, event);
    notifyHandlers(watched, event);
    if (m_exclusive.empty()) runJobs(watched, event);
    // The base filter returns false, so watching never keeps an event from its object.
    return QObject::eventFilter(watched, event);
}

void CCommandMgr::notifyHandlers(QObject* watched, QEvent* event) {
    if (m_observers.empty()) return;
    const std::set<IJobHandler*>* exclusive = m_exclusive.empty() ? nullptr : &m_exclusive;
    for (IJobHandler* handler : handlersOf(m_observers, watched, exclusive)) handler->HandleEvent(watched, event);
    // The check keeps the handlers under the null key from running twice for a null object. A
    // handler registered both ways is called twice.
    if (watched)
        for (IJobHandler* handler : handlersOf(m_observers, nullptr, exclusive)) handler->HandleEvent(watched, event);
}

void CCommandMgr::runJobs(QObject* watched, QEvent* event) {
    if (m_jobs.empty()) return;
    // A copy keeps every job alive while it runs, whatever it starts or stops.
    const auto jobs = m_jobs;
    for (const std::shared_ptr<CJobWork>& job : jobs) {
        // A finished job is ended and removed at the next event that reaches the jobs, not at the
        // one that finished it.
        if (job->IsFinished()) {
            job->End();
            m_jobs.remove(job);
        } else {
            job->HandleEvent(watched, event);
        }
    }
}

}  // namespace QORA
