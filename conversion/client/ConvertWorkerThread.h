#pragma once

#include <QThread>

namespace VXMConvertCommon {

class CConvertWorker;

// The worker thread of a conversion client with the worker that lives on it.
// The worker is deleted on that thread when it finishes, and the destructor
// waits for it.
class ConvertWorkerThread
{
public:
    ConvertWorkerThread();
    ~ConvertWorkerThread();
    ConvertWorkerThread(const ConvertWorkerThread&) = delete;
    ConvertWorkerThread& operator=(const ConvertWorkerThread&) = delete;

    CConvertWorker* Worker() const { return m_worker; }
    // Moves the worker onto the thread and starts it.
    void Start();
    bool IsRunning() const { return m_thread.isRunning(); }
    // Ends the thread once the calls queued to the worker before have run.
    void Quit();

private:
    QThread m_thread;
    CConvertWorker* m_worker;
    bool m_started = false;
};

}  // namespace VXMConvertCommon
