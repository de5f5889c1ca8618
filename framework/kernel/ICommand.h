#pragma once

#include <QVariant>

#include "framework/kernel/IReflectObject.h"

namespace QORA {

// A command created by name through the reflection registry and run once.
class ICommand : public IIReflectBase {
public:
    enum CmdType { Plain = 0, Modal = 1 };

    ~ICommand() override = default;
    virtual void SetParam(const QVariant& param) = 0;
    virtual bool IsEnable() = 0;
    // Does the work; throws CCommandException to abort.
    virtual bool Execute() = 0;
    // Plain or Modal; the command manager refuses any other value.
    virtual int GetCmdType() = 0;
};

// Base of plain commands: keeps the parameter; subclasses supply Execute.
class CModelCmdBase : public ICommand {
public:
    void SetParam(const QVariant& param) override { m_param = param; }
    bool IsEnable() override { return true; }
    int GetCmdType() override { return Plain; }

protected:
    QVariant m_param;
};

}  // namespace QORA
