/*
 * Hands the caller a plug-in object and brings the eight business managers into the framework and
 * out again. Init creates and registers them one by one; UnInit walks the name table backwards, so
 * a manager leaves before those registered ahead of it.
 */
#include "plugins/biz/CBizPlug.h"

#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/CBizMgr.h"
#include "plugins/biz/CBizSceneMgr.h"
#include "plugins/biz/CBizVirObjMgr.h"
#include "plugins/biz/CEditorMementoMgr.h"
#include "plugins/biz/CFloorInfoMgr.h"
#include "plugins/biz/CMessageBoxMgr.h"
#include "plugins/biz/CNetworkMgr.h"
#include "plugins/biz/CProjectProxyMgr.h"

namespace BIZHUB {

namespace {

constexpr const char* kBizPlugGuid = "{280B6E56-B215-4087-9FC4-E4E9F960BD28}";

// A manager whose name is taken already is not kept.
void RegisterBizMgr(QORA::IMgrObject* manager) {
    // A true result means refusal: the framework has not taken the manager, so it is deleted here.
    if (QORA::GetFramework()->RegisterMgrObject(manager)) delete manager;
}

// In the order of registration.
const char* const kBizMgrNames[] = {
    kBizMgrName,
    kBizSceneMgrName,
    kNetworkMgrName,
    kProjectProxyMgrName,
    kFloorInfoMgrName,
    kBizVirObjMgrName,
    kMessageBoxMgrName,
    kUndoRedoMgrName,
};

}  // namespace

QString CBizPlug::GetGuid() {
    return QString::fromLatin1(kBizPlugGuid);
}

bool CBizPlug::Init() {
    RegisterBizMgr(new CBizMgr);
    RegisterBizMgr(new CBizSceneMgr);
    RegisterBizMgr(new CNetworkMgr);
    RegisterBizMgr(new CProjectProxyMgr);
    RegisterBizMgr(new FLOORINFO::CFloorInfoMgr);
    RegisterBizMgr(new CBizVirObjMgr);
    RegisterBizMgr(new CMessageBoxMgr);
    RegisterBizMgr(new CEditorMementoMgr);
    return true;
}

bool CBizPlug::UnInit() {
    // Unregistering goes by name, so a manager added in Init needs its name at the same place in
    // the table. The index is signed because the loop ends at -1.
    for (int i = int(std::size(kBizMgrNames)) - 1; i >= 0; --i)
        QORA::GetFramework()->UnRegisterMgrObject(QString::fromLatin1(kBizMgrNames[i]));
    return true;
}

// The object comes from new in GetFuncPlug; nothing may touch it after this call.
void CBizPlug::Release() {
    delete this;
}

}  // namespace BIZHUB

QORA::IFuncPlug* GetFuncPlug() {
    return new BIZHUB::CBizPlug;
}
