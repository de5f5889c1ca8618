#pragma once

#include "framework/kernel/IFuncPlug.h"

namespace QORA {
namespace UNIGINE {

// The engine scene plug-in: it registers the engine context manager, the
// project manager and the component manager, in that order.
class CUniginePlug : public IFuncPlug {
public:
    QString GetGuid() override;
    bool Init() override;
    // The project manager goes first, then the engine context manager (with
    // the model database and the engine), then the component manager.
    bool UnInit() override;
    void Release() override;
};

}  // namespace UNIGINE
}  // namespace QORA

// The plug-in library's entry.
extern "C" QORA::IFuncPlug* GetFuncPlug();
