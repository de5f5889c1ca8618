/*
 * Declares the command manager that the framework installs as the application's event filter and
 * adds as a plug-in observer. Callers reach it through ICommandMgr, while Qt enters through
 * eventFilter and customEvent. Handlers are held as raw pointers and running jobs by shared
 * ownership.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <list>
#include <map>
#include <memory>
#include <set>

#include "framework/kernel/CJobWork.h"
#include "framework/kernel/ICommand.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IJobHandler.h"
#include "framework/kernel/IPlugObserver.h"

namespace QORA {

// Commands by name (plain and modal), the application event filter with its
// observers and exclusive mode, and the running jobs. Main thread only.
class CCommandMgr : public QObject, public ICommandMgr, public IPlugObserver {
    Q_OBJECT
    Q_INTERFACES(QORA::ICommandMgr QORA::IPlugObserver)

public:
    CCommandMgr() = default;
    ~CCommandMgr() override;

    bool Exec(const QString& name, const QVariant& param) override;
    bool AsynExec(const QString& name, const QVariant& param) override;
    void AddEventObserver(IJobHandler* handler, QObject* object) override;
    void RemoveEventObserver(IJobHandler* handler) override;
    void AddExclusiveObserver(IJobHandler* handler) override;
    void RemoveExclusiveObserver(IJobHandler* handler) override;
    void StartJob(const QString& name, const QVariant& param, bool stopOthers) override;
    void StopAllJobs() override;
    void Reset() override;

    // CFuncPlugMgr notifies in ascending priority: an observer with -1 is told before this one,
    // and one with 5 after it. The number must stay constant while registered, because
    // RemoveObserver searches only the set stored under the current value.
    int GetPriority() override { return 0; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    QString LastError() const override { return m_lastError; }

protected:
    void customEvent(QEvent* event) override;

private:
    bool execModal(ICommand& command, const QString& name, const QVariant& param);
    bool isBusinessMainWindow(QObject* object) const;
    void notifyHandlers(QObject* watched, QEvent* event);
    void runJobs(QObject* watched, QEvent* event);

    // Keeps the reason and answers false.
    bool refuse(const QString& reason);

    QString m_lastError;
    bool m_idle = true;
    QString m_curCommand;
    QVariant m_curParam;
    std::set<IJobHandler*> m_exclusive;
    // Under the interface's rule a null key stands for every object. A handler occurs at most once
    // per key but may sit under several.
    std::map<QObject*, std::set<IJobHandler*>> m_observers;
    std::list<std::shared_ptr<CJobWork>> m_jobs;
};

}  // namespace QORA
