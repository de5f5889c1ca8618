// The undo receivers and the roam tool the plug-in offers in the kernel's reflection registry,
// there from the library's load to its unload, unregistered last first.
#include "framework/kernel/IReflectObject.h"
#include "plugins/editor/comptree/UndoReceivers.h"
#include "plugins/editor/core/CPhysicsTool.h"

namespace Terrix {

namespace {

QORA::CReflectObject<CPhysicsTool> physicsToolFactory(QStringLiteral("Physics_Tool"));

struct EditorRegistration {
    EditorRegistration() {
        for (QORA::IReflectObject* factory : UndoReceiverFactories()) QORA::RegisterReflectObject(factory, 1, 0);
        QORA::RegisterReflectObject(&physicsToolFactory, 1, 0);
    }
    ~EditorRegistration() {
        QORA::UnRegisterReflectObject(&physicsToolFactory, 1, 0);
        const std::vector<QORA::IReflectObject*>& factories = UndoReceiverFactories();
        for (auto it = factories.rbegin(); it != factories.rend(); ++it) QORA::UnRegisterReflectObject(*it, 1, 0);
    }
};

EditorRegistration editorRegistration;

}  // namespace

}  // namespace Terrix
