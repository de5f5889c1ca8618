#pragma once

#include <QObject>
#include <QTimer>

#include <sys/types.h>

namespace NWConverter {

// Tells once when the process that started the converter has ended (the
// converter is then adopted by another process).
class ParentWatch : public QObject
{
    Q_OBJECT
public:
    // startedBy: the parent process id read when the program started; 1 (the
    // process was adopted already) tells at the first check.
    ParentWatch(pid_t startedBy, QObject* parent);

signals:
    void parentGone();

private:
    void check();

    pid_t m_parent;
    QTimer m_timer;
};

}  // namespace NWConverter
