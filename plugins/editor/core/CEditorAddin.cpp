#include "plugins/editor/core/CEditorAddin.h"

#include <QQmlEngine>

#include "conversion/client/CVXMConvertState.h"
#include "framework/editorshared/CommonPlugin.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "plugins/editor/core/CBimController.h"
#include "plugins/editor/core/CBizDialogMgr.h"
#include "plugins/editor/core/CCompArrayMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CPosTranslateMgr.h"
#include "plugins/editor/core/CSelectorMgr.h"
#include "plugins/editor/core/CVXMConvertMgr.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CZKGConvertMgr.h"
#include "plugins/editor/core/CompTreeLinks.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/Tools.h"
#include "plugins/editor/core/web/CSDKMgr.h"

namespace Terrix {

namespace {

template <class T>
QORA::IMgrObject* Make() {
    return new T;
}

// The managers in creation order. The kernel starts each one completely
// (constructor, Init, PostInit) before the next is created, so the channel
// is connected before the editor context opens the project. In the full
// order "POSTRANSLATE_MGR" comes before the array manager, "VXMConvertMgr"
// and "ZKGConvertMgr" after it, and "SELECTOR_MGR" last.
QORA::IMgrObject* (*const kManagers[])() = {
    &Make<CCompMgr>,
    &Make<CPosTranslateMgr>,
    &Make<CCompArrayMgr>,
    &Make<CVXMConvertMgr>,
    &Make<CZKGConvertMgr>,
    &Make<CIPC>,
    &Make<CSDKMgr>,
    &Make<CViewControllerMgr>,
    &Make<CEditorContextMgr>,
    &Make<CBizDialogMgr>,
    &Make<CSelectorMgr>,
};

// The shutdown order differs: the editor context goes before the controllers, the SDK bridge last.
const char* const kShutdownOrder[] = {
    kEditorCompMgrName, kPosTranslateMgrName, kCompArrayMgrName,     kVxmConvertMgrName,
    kZkgConvertMgrName, kIpcMgrName,          kEditorContextMgrName, kViewControllerMgrName,
    kBizDialogMgrName,  kSelectorMgrName,     kSdkMgrName,
};

void RegisterQmlTypes() {
    qmlRegisterSingletonType<Tools>("Tools", 1, 0, "Tools",
                                    [](QQmlEngine*, QJSEngine*) -> QObject* { return new Tools; });
    qmlRegisterType<CEditorContextMgr>("CEditorContextMgr", 1, 0, "CEditorContextMgr");
    RegisterMouseAreaType();
    qmlRegisterType<VXMConvertCommon::CVXMConvertState>("CVXMConvertState", 1, 0, "VXMConvertState");
    qmlRegisterType<CInfoCardController>("CInfoCardController", 1, 0, "InfoCardController");
    qmlRegisterType<CBimController>("CBimController", 1, 0, "BimController");
}

}  // namespace

QString CEditorAddin::GetGuid() {
    return QStringLiteral("BE516CC5-EAB9-4F2F-ACBA-A931D0EE8FC6");
}

bool CEditorAddin::Init() {
    EditorShared::CommonPlugin::init();
    RegisterQmlTypes();
    SetCompTreeLinks();
    QORA::IFramework* framework = QORA::GetFramework();
    for (QORA::IMgrObject* (*create)() : kManagers) {
        QORA::IMgrObject* manager = create();
        // A name taken already keeps its first manager; the new one is ours to drop.
        if (manager && framework->RegisterMgrObject(manager)) delete manager;
    }
    // A name held by another manager is not ours to judge.
    const CEditorContextMgr* context = FindEditorContext();
    m_lastError = context ? context->startProblem() : QString();
    return m_lastError.isEmpty();
}

bool CEditorAddin::UnInit() {
    QORA::IFramework* framework = QORA::GetFramework();
    for (const char* name : kShutdownOrder) framework->UnRegisterMgrObject(QString::fromLatin1(name));
    ResetCompTreeLinks();
    return true;
}

}  // namespace Terrix

extern "C" __attribute__((visibility("default"))) QORA::IFuncPlug* GetFuncPlug() {
    return new Terrix::CEditorAddin;
}
