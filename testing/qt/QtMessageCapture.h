#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

// Collects the messages of qDebug, qInfo, qWarning and qCritical, from any
// thread, while it lives; the handler in force before is put back after.
class QtMessageCapture {
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    std::vector<Message> messages() const;
    // The number of messages whose text contains the part.
    int count(const QString& part) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    QtMessageHandler previous_ = nullptr;
};
