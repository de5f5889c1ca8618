#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace QORA {

// The kernel's one exception: a command throws it to abort its run.
class CCommandException : public std::exception {
public:
    CCommandException(const QString& message, int code)
        : m_message(message), m_utf8(message.toUtf8()), m_code(code) {}

    // The message as UTF-8.
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_code;
};

}  // namespace QORA
