// The names the plug-in offers in the kernel's reflection registry, there
// from the library's load to its unload.
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/CCreate3DModelJob.h"
#include "plugins/biz/FrameCommands.h"

namespace BIZHUB {

namespace {

using QORA::CReflectObject;
using QORA::IReflectObject;

CReflectObject<CMinszCommand> minszFactory(QStringLiteral("MINSZFRAME"));
CReflectObject<CMaxszCommand> maxszFactory(QStringLiteral("MAXSZFRAME"));
CReflectObject<CCloseCommand> closeFactory(QStringLiteral("CLOSEFRAME"));
CReflectObject<CActiveCommand> activeFactory(QStringLiteral("ACTIVEFRAME"));
CReflectObject<CCreate3DModelJob> create3DModelFactory(QStringLiteral("Create3DModelJob"));

IReflectObject* const bizFactories[] = {&minszFactory,
                                        &maxszFactory,
                                        &closeFactory,
                                        &activeFactory,
                                        &create3DModelFactory};

struct BizRegistration {
    BizRegistration() {
        for (IReflectObject* factory : bizFactories) QORA::RegisterReflectObject(factory, 1, 0);
    }
    ~BizRegistration() {
        for (IReflectObject* factory : bizFactories) QORA::UnRegisterReflectObject(factory, 1, 0);
    }
};

// After the factories, so that it goes before them.
BizRegistration bizRegistration;

}  // namespace

}  // namespace BIZHUB
