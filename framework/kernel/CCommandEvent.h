#pragma once

#include <QEvent>
#include <QString>
#include <QVariant>

namespace QORA {

// A command posted to the command manager, run when the event loop delivers it.
class CCommandEvent : public QEvent {
public:
    CCommandEvent(const QString& name, const QVariant& param) : QEvent(EventType()), m_name(name), m_param(param) {}

    // The custom event type reserved for command events when the kernel loads.
    static QEvent::Type EventType();

    const QString& name() const { return m_name; }
    const QVariant& param() const { return m_param; }

private:
    QString m_name;
    QVariant m_param;
};

}  // namespace QORA
