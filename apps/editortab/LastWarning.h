#pragma once

#include <QString>
#include <QtGlobal>

namespace QORA {

// While it lives, remembers the text of the last warning or critical message
// and passes every message on to the handler installed before it. One at a
// time, on the main thread.
class LastWarning {
public:
    LastWarning();
    ~LastWarning();
    LastWarning(const LastWarning&) = delete;
    LastWarning& operator=(const LastWarning&) = delete;

    QString text() const { return m_text; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous;
    QString m_text;
};

}  // namespace QORA
