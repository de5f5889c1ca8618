/*
 * Runs a program under test in an edited copy of this process's environment, then turns its end
 * into a single integer. The caller owns the QProcess and hands the same object first to
 * startChildProcess, then to childExitCode.
 */
#include "testing/qt/ChildProcess.h"

#include <QProcessEnvironment>

#include "testing/qt/QtTestApp.h"

bool startChildProcess(QProcess& process, const QString& program, const QStringList& arguments,
                       const QString& tmpDir, std::string& reason, const QStringList& environmentChanges) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const QString& change : environmentChanges) {
        // The first '=' splits, so "A=b=c" sets A to "b=c", and "A=" sets A to an empty value
        // rather than removing it.
        const int equals = change.indexOf(QLatin1Char('='));
        if (equals < 0)
            environment.remove(change);
        else
            environment.insert(change.left(equals), change.mid(equals + 1));
    }
    // Inserted after the changes, so that a TMPDIR among them cannot displace tmpDir.
    environment.insert("TMPDIR", tmpDir);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (process.waitForStarted()) return true;
    reason = process.errorString().toStdString();
    return false;
}

int childExitCode(QProcess& process, int timeoutMs) {
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
