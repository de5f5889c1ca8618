#pragma once

#include "framework/kernel/IFuncPlug.h"

namespace BIZHUB {

// The business framework plug-in: registers its managers in a fixed order,
// each seeing only those before it, and unregisters them in reverse.
class CBizPlug : public QORA::IFuncPlug {
public:
    QString GetGuid() override;
    bool Init() override;
    bool UnInit() override;
    void Release() override;
};

}  // namespace BIZHUB

extern "C" QORA::IFuncPlug* GetFuncPlug();
