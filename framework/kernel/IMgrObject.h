#pragma once

#include <QString>

namespace QORA {

// A manager that a plug-in registers in the framework's registry under its
// name. The registry owns it from registration until it is unregistered.
class IMgrObject {
public:
    virtual ~IMgrObject() = default;
    // The registry key; compared exactly and case-sensitively.
    virtual QString GetName() const = 0;
    // First start phase, run inside the registration.
    virtual bool Init() { return true; }
    // Second start phase, run after every manager of the batch had its Init.
    virtual bool PostInit() { return true; }
    // Run when the manager is unregistered, just before it is destroyed.
    virtual bool UnInit() { return true; }
};

}  // namespace QORA
