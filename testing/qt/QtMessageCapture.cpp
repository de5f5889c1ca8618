/*
 * Diverts Qt's messages into a list by way of the process-wide message handler. That handler is a
 * plain function, so it finds its object through the atomic pointer active, which has room for one
 * capture at a time.
 */
#include "testing/qt/QtMessageCapture.h"

#include <atomic>

namespace {

std::atomic<QtMessageCapture*> active{nullptr};

}  // namespace

QtMessageCapture::QtMessageCapture() {
    // Set before the handler goes in, so that the first message already finds its capture.
    active = this;
    previous_ = qInstallMessageHandler(&QtMessageCapture::handle);
}

QtMessageCapture::~QtMessageCapture() {
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void QtMessageCapture::handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    QtMessageCapture* capture = active;
    if (!capture) return;
    std::lock_guard<std::mutex> lock(capture->mutex_);
    capture->messages_.push_back({type, text});
}

std::vector<QtMessageCapture::Message> QtMessageCapture::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

int QtMessageCapture::count(const QString& part) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int found = 0;
    for (const Message& message : messages_)
        if (message.text.contains(part)) ++found;
    return found;
}

void QtMessageCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}
