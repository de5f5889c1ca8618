#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace NWConverter {

// SIGTERM, SIGINT and SIGHUP become one quitRequested on the event loop of the
// thread that made this object; a second signal ends the process at once.
// One object per process.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested();

private:
    static void onSignal(int signal);
    void onReadable();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace NWConverter
