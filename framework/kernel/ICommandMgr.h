#pragma once

#include <QString>
#include <QVariant>
#include <QtPlugin>

class QObject;

namespace QORA {

class IJobHandler;

// Runs commands by name, hands the application's events to observers and runs jobs.
class ICommandMgr {
public:
    virtual ~ICommandMgr() = default;
    // Runs the command now; its result, or false when there is none or a
    // modal command runs already. A plain command that aborts throws
    // CCommandException("命令已经停止", 0) out of here.
    virtual bool Exec(const QString& name, const QVariant& param) = 0;
    // Runs the command later from the event loop; always true.
    virtual bool AsynExec(const QString& name, const QVariant& param) = 0;
    // The handler gets the events of the object; a null object means every object.
    virtual void AddEventObserver(IJobHandler* handler, QObject* object) = 0;
    virtual void RemoveEventObserver(IJobHandler* handler) = 0;
    // While the exclusive set is not empty only its handlers get events.
    virtual void AddExclusiveObserver(IJobHandler* handler) = 0;
    virtual void RemoveExclusiveObserver(IJobHandler* handler) = 0;
    virtual void StartJob(const QString& name, const QVariant& param, bool stopOthers) = 0;
    virtual void StopAllJobs() = 0;
    // Back to idle: no modal command, no jobs, no event observers.
    virtual void Reset() = 0;
    // Why the last Exec that failed or aborted did: "no command <name>", "a
    // modal command runs", or "<name>: " and the command's own abort text,
    // which the stop exception does not carry. A later success leaves it.
    virtual QString LastError() const = 0;
};

}  // namespace QORA

Q_DECLARE_INTERFACE(QORA::ICommandMgr, "ICommandMgr")
