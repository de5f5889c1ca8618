#include "plugins/editor/core/CViewControllerMgr.h"

#include <QQmlContext>

#include "plugins/editor/comptree/CBimTreeController.h"
#include "plugins/editor/comptree/CCompTreeController.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/CSubCompController.h"
#include "plugins/editor/core/CEditProjectController.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/EditorKeys.h"

namespace Terrix {

QString CViewControllerMgr::GetName() const {
    return QString::fromLatin1(kViewControllerMgrName);
}

template <class T>
void CViewControllerMgr::Create() {
    m_controllers[kGroup][std::type_index(typeid(T))] = std::make_shared<T>();
}

// The controllers in creation order; those of both modes first.
void CViewControllerMgr::createControllers(EProjMode mode) {
    m_controllers.clear();
    Create<CEditProjectController>();
    Create<CVisibleControll>();
    if (mode == EProjMode::BIMMODE) {
        Create<CBimTreeController>();
    } else if (mode == EProjMode::SCENEMODE) {
        Create<CCompTreeController>();
        Create<CGisTreeController>();
        Create<CSubCompController>();
    }
}

void CViewControllerMgr::initContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("viewController"), this);
    forEachController([context](IController& controller) { controller.InitContext(context); });
}

void CViewControllerMgr::init() {
    forEachController([](IController& controller) { controller.Init(); });
}

// The controllers that hear of a ready or closed project, in the order they hear it.
void CViewControllerMgr::Broadcast(void (IController::*call)()) {
    const auto tell = [call](IController* controller) {
        if (controller) (controller->*call)();
    };
    tell(getController<CVisibleControll>());
    const CEditorContextMgr* context = FindEditorContext();
    if (!context) return;
    if (context->curProjMode() == EProjMode::BIMMODE) {
        tell(getController<CBimTreeController>());
    } else if (context->curProjMode() == EProjMode::SCENEMODE && context->isMainProject()) {
        tell(getController<CCompTreeController>());
        tell(getController<CGisTreeController>());
    } else if (context->curProjMode() == EProjMode::SCENEMODE) {
        tell(getController<CSubCompController>());
    }
}

void CViewControllerMgr::onProjectReady() {
    Broadcast(&IController::OnProjectReady);
}

void CViewControllerMgr::onProjectClosed() {
    Broadcast(&IController::OnProjectClosed);
}

void CViewControllerMgr::onProjectSaved() {
    forEachController([](IController& controller) { controller.OnProjectSaved(); });
}

void CViewControllerMgr::onSavingProject(const QString&) {
    const CEditorContextMgr* context = FindEditorContext();
    if (!context || context->curProjMode() != EProjMode::SCENEMODE) return;
    if (!context->isMainProject()) {
        if (CSubCompController* subComps = getController<CSubCompController>()) subComps->updateSubProjectBimProjects();
        return;
    }
    if (CEditProjectController* projects = getController<CEditProjectController>()) projects->clearCreatedSubProject();
}

void CViewControllerMgr::rePosSelectComp() {
    const CEditorContextMgr* context = FindEditorContext();
    if (context && context->curProjMode() == EProjMode::SCENEMODE) ExecCommand("REPOSITION", QVariant());
}

void CViewControllerMgr::importExternalSource(int sourceType) {
    if (sourceType == 1) ExecCommand("IMPORTFBX", QVariant());
}

}  // namespace Terrix
