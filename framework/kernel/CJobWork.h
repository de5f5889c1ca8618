#pragma once

#include <QVariant>

#include "framework/kernel/IReflectObject.h"

class QEvent;
class QObject;

namespace QORA {

// An interactive tool created by name: it receives the application's events
// until it sets its finished flag, then gets End once and is dropped.
class CJobWork : public IIReflectBase {
public:
    ~CJobWork() override = default;
    virtual void Start(const QVariant& param) = 0;
    virtual void End() = 0;
    virtual void HandleEvent(QObject* watched, QEvent* event) = 0;

    bool IsFinished() const { return m_bFinished; }

protected:
    // Set by the job itself (for example on Escape); Start clears it.
    bool m_bFinished = false;
};

}  // namespace QORA
