#pragma once

#include <QString>

namespace QORA {

// The object a plug-in library hands out from its GetFuncPlug export.
class IFuncPlug {
public:
    // The plug-in id, a GUID text fixed per plug-in.
    virtual QString GetGuid() = 0;
    // Creates the plug-in's managers and registers them with the framework;
    // false when the plug-in cannot work, with the reason in LastError.
    virtual bool Init() = 0;
    // Unregisters the plug-in's managers.
    virtual bool UnInit() = 0;
    // Destroys the object.
    virtual void Release() = 0;
    virtual ~IFuncPlug() = default;
    // Why the last Init returned false, for a user; empty when it returned
    // true. A plug-in whose Init cannot fail keeps this one.
    virtual QString LastError() const { return QString(); }
};

// The C export every plug-in library provides: extern "C" QORA::IFuncPlug* GetFuncPlug();
using GetFuncPlugFunc = IFuncPlug* (*)();

}  // namespace QORA
