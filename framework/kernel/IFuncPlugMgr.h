#pragma once

#include <QString>

namespace QORA {

// Loads framework plug-ins from shared libraries and unloads them again.
class IFuncPlugMgr {
public:
    virtual ~IFuncPlugMgr() = default;
    // The id of the plug-in the library holds; "" when it was refused (the
    // reason goes to the log).
    virtual QString LoadPlug(const QString& fileName) = 0;
    // Why the last refused LoadPlug refused, for a user: "cannot load plug-in
    // <file>: <reason>", where a plug-in whose Init failed gives its own
    // reason (IFuncPlug::LastError); empty after a load that succeeded.
    virtual QString LastError() const = 0;
    // UnInit and Release the plug-in, then unload its library; unknown ids do nothing.
    virtual void UnloadPlug(const QString& plugId) = 0;
    // UnInit and Release every plug-in, last loaded first; the libraries stay loaded.
    virtual void UnloadAll() = 0;
};

}  // namespace QORA
