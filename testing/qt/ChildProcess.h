#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

// Starts a program under test in process, with TMPDIR at tmpDir and the
// environment changed as told ("NAME=value" sets, a bare "NAME" removes);
// false, with the reason, when it does not start. AddressSanitizer stays on in the child but its leak check
// at exit is left out unless the changes set ASAN_OPTIONS: a program that keeps plug-ins loaded until it
// ends reports them, and the tracer does not always survive many service threads.
bool startChildProcess(QProcess& process, const QString& program, const QStringList& arguments,
                       const QString& tmpDir, std::string& reason, const QStringList& environmentChanges = {});

// Waits up to timeoutMs for the process to end, processing events; the exit
// code, or -1 when it crashed or did not end (it is killed then).
int childExitCode(QProcess& process, int timeoutMs);
