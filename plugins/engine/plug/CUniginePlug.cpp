/*
 * Ties the engine's managers to the life of the plug-in: Init creates and registers them with the
 * framework, and UnInit takes them out again by name. UnInit has to come before Release, because
 * Release destroys only the plug-in object and leaves the registered managers alone.
 */
#include "plugins/engine/plug/CUniginePlug.h"

#include "framework/kernel/IFramework.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/context/CUnigineContextMgr.h"
#include "plugins/engine/project/CUnigineProjectMgr.h"

namespace QORA {
namespace UNIGINE {

namespace {

constexpr const char* kPlugGuid = "{AA9A61E2-E1D0-4F61-A44B-49E085397E47}";

// A manager whose name is taken already is not kept.
void Register(IMgrObject* manager) {
    if (GetFramework()->RegisterMgrObject(manager)) delete manager;
}

}  // namespace

QString CUniginePlug::GetGuid() {
    return QString::fromLatin1(kPlugGuid);
}

bool CUniginePlug::Init() {
    Register(new CUnigineContextMgr);
    Register(new CUnigineProjectMgr);
    Register(new CNWCompMgr);
    return true;
}

bool CUniginePlug::UnInit() {
    IFramework* framework = GetFramework();
    framework->UnRegisterMgrObject(QString::fromLatin1(kProjectMgrName));
    framework->UnRegisterMgrObject(QString::fromLatin1(kContextMgrName));
    framework->UnRegisterMgrObject(QString::fromLatin1(kCompMgrName));
    return true;
}

void CUniginePlug::Release() {
    delete this;
}

}  // namespace UNIGINE
}  // namespace QORA

QORA::IFuncPlug* GetFuncPlug() {
    // Release ends the object with delete this, so it must come from new and the caller must not
    // delete it as well.
    return new QORA::UNIGINE::CUniginePlug;
}
