#pragma once

class QEvent;
class QObject;

namespace QORA {

// Observes the events that pass the command manager's application filter; it
// cannot swallow them.
class IJobHandler {
public:
    virtual ~IJobHandler() = default;
    virtual void HandleEvent(QObject* watched, QEvent* event) = 0;
};

}  // namespace QORA
