/*
 * Registers one event type, so that the posting and the receiving side compare the same number.
 */
#include "framework/kernel/CCommandEvent.h"

namespace QORA {

namespace {

const QEvent::Type commandEventType = QEvent::Type(QEvent::registerEventType());

}  // namespace

QEvent::Type CCommandEvent::EventType() { return commandEventType; }

}  // namespace QORA
