/*
 * Launches child processes as QProcess objects owned by the control, whose direct children are its
 * only record of what was started. Start connects the slots and then launches; the slots find
 * their process through sender(), so they rely on being called by its signals. IsRunning and
 * WaitForAll search the children by state, and onFinished schedules an ended process for deletion,
 * which takes it out of that record.
 */
#include "plugins/home/CProcessControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QtDebug>

#include <algorithm>

namespace HalvoEditor {

namespace {

QProcess* Process(QObject* sender) { return qobject_cast<QProcess*>(sender); }

// The process id stays known after the process has ended.
const char* const kPidProperty = "startedPid";

// Until onStatrted has stored the process id the property is unset, so an error of a program that
// failed to start is logged without an id.
QString Who(const QProcess* process) {
    return process->program() + " " + process->property(kPidProperty).toString();
}

}  // namespace

qint64 CProcessControl::Start(const QString& program, const QStringList& arguments, const QString& name,
                              const QByteArray& input) {
    auto* process = new QProcess(this);
    if (!name.isEmpty()) process->setObjectName(name);
    process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process->setWorkingDirectory(QCoreApplication::applicationDirPath());
    // The connections come before start(), which may already raise signals; connected later, the
    // slots would miss them.
    connect(process, &QProcess::started, this, &CProcessControl::onStatrted);
    connect(process, &QProcess::errorOccurred, this, &CProcessControl::onErrorOccurred);
    connect(process, &QProcess::readyReadStandardOutput, this, &CProcessControl::onReadyReadStandardOutput);
    connect(process, &QProcess::readyReadStandardError, this, &CProcessControl::onReadyReadStandardError);
    // Slots run in the order of connection, so sigFinished goes out with the tab name before
    // onFinished schedules the deletion.
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode) { emit sigFinished(exitCode, process->objectName()); });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &CProcessControl::onFinished);
    process->start(program, arguments, QIODevice::ReadWrite);
    const qint64 pid = process->processId();
    // The bytes go through the pipe as the process reads them; the end of input follows them.
    if (pid != 0 && !input.isEmpty()) {
        process->write(input);
        // Without this a process that reads to the end of its input would go on waiting.
        process->closeWriteChannel();
    }
    return pid;
}

void CProcessControl::WaitForAll(int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (process->state() == QProcess::NotRunning) continue;
        // The processes share one budget: of 5000 ms, with 3000 used by the first, the second gets
        // 2000. Once it is spent each gets 1 ms, since a negative timeout would make Qt wait
        // without limit.
        process->waitForFinished(int(std::max<qint64>(1, timeoutMs - elapsed.elapsed())));
    }
}

bool CProcessControl::IsRunning(const QString& name) const {
    const QList<QProcess*> processes = findChildren<QProcess*>(name, Qt::FindDirectChildrenOnly);
    return std::any_of(processes.begin(), processes.end(),
                       [](const QProcess* process) { return process->state() != QProcess::NotRunning; });
}

void CProcessControl::onStatrted() {
    QProcess* process = Process(sender());
    if (!process) return;
    process->setProperty(kPidProperty, process->processId());
    qInfo().noquote() << Who(process) + " started ";
}

void CProcessControl::onErrorOccurred(QProcess::ProcessError) {
    if (QProcess* process = Process(sender())) qWarning().noquote() << Who(process) + " error: " + process->errorString();
}

void CProcessControl::onReadyReadStandardOutput() {
    if (QProcess* process = Process(sender()))
        qInfo().noquote() << Who(process) << QString::fromLocal8Bit(process->readAllStandardOutput());
}

void CProcessControl::onReadyReadStandardError() {
    if (QProcess* process = Process(sender()))
        qWarning().noquote() << Who(process) << QString::fromLocal8Bit(process->readAllStandardError());
}

void CProcessControl::onFinished(int exitCode) {
    QProcess* process = Process(sender());
    if (!process) return;
    qInfo().noquote() << Who(process) + " finished with exitcode " + QString::number(exitCode);
    // The process is still emitting finished here, so it must not be deleted at once.
    process->deleteLater();
}

}  // namespace HalvoEditor
