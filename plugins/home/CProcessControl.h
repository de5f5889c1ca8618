#pragma once

// Starts the editor-tab processes in the program's folder with the system
// environment, logs what each one does and reports when it ends.
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace HalvoEditor {

class CProcessControl : public QObject {
    Q_OBJECT
public:
    // The process object is a child of this one named name (the tab name);
    // destroying this object ends the processes still running. Given input
    // goes to the process's standard input, which is then closed. The process id; 0
    // when the program does not start.
    qint64 Start(const QString& program, const QStringList& arguments, const QString& name,
                 const QByteArray& input = QByteArray());
    // Waits up to timeoutMs in all for the processes still running to end.
    void WaitForAll(int timeoutMs);
    // Whether a process started under name has not finished yet.
    bool IsRunning(const QString& name) const;

signals:
    // A process started here has finished; name is its tab.
    void sigFinished(int exitCode, const QString& name);

private slots:
    void onStatrted();
    void onErrorOccurred(QProcess::ProcessError error);
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    void onFinished(int exitCode);
};

}  // namespace HalvoEditor
