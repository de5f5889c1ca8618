#pragma once

#include <QObject>
#include <QString>

namespace QORA {

// Hears about every plug-in load and unload, by ascending priority.
class IPlugObserver {
public:
    virtual int GetPriority() { return 4; }
    virtual void OnPlugLoaded(const QString& plugId) { Q_UNUSED(plugId) }
    virtual void OnPlugUnloaded(const QString& plugId) { Q_UNUSED(plugId) }
    virtual ~IPlugObserver() = default;
};

}  // namespace QORA

Q_DECLARE_INTERFACE(QORA::IPlugObserver, "IPlugObserver")
