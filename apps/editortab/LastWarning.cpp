/*
 * Hooks Qt's process-wide message handler for the life of one object. Qt calls a plain function,
 * so two file-level pointers lead the static handler to the live object and the handler before it.
 */
#include "apps/editortab/LastWarning.h"

namespace QORA {

namespace {

LastWarning* listening = nullptr;
QtMessageHandler forwardTo = nullptr;

}  // namespace

LastWarning::LastWarning() {
    listening = this;
    m_previous = qInstallMessageHandler(&LastWarning::Handle);
    forwardTo = m_previous;
}

LastWarning::~LastWarning() {
    qInstallMessageHandler(m_previous);
    listening = nullptr;
    forwardTo = nullptr;
}

void LastWarning::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (listening && (type == QtWarningMsg || type == QtCriticalMsg)) listening->m_text = message;
    if (forwardTo) forwardTo(type, context, message);
}

}  // namespace QORA
