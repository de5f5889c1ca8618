/*
 * Keeps a registry of controllers for one project mode and passes the editor's lifecycle calls on
 * to them. createControllers must come before initContext and init, since those reach only what is
 * already filed. Controllers are looked up by class, and a class the mode doesn't create yields
 * null, which callers have to allow for. Ready and closed projects are announced in a fixed
 * sequence by Broadcast, while context setup, init and saved go to the whole registry in no
 * particular order.
 */
#include "plugins/editor/core/CViewControllerMgr.h"

#include <QQmlContext>

#include "plugins/editor/comptree/CBimTreeController.h"
#include "plugins/editor/comptree/CCompTreeController.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/CSubCompController.h"
#include "plugins/editor/core/CCloudModelCtrl.h"
#include "plugins/editor/core/CBimController.h"
#include "plugins/editor/core/CBimProjCtrl.h"
#include "plugins/editor/core/CEditProjectController.h"
#include "plugins/editor/core/CFloorMatchedCtrl.h"
#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CFlattenController.h"
#include "plugins/editor/core/CFloatViewController.h"
#include "plugins/editor/core/CRegionController.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/COSMController.h"
#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CSceneModel.h"
#include "plugins/editor/core/CTerrainController.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/SelectionMoves.h"

namespace Terrix {

QString CViewControllerMgr::GetName() const {
    return QString::fromLatin1(kViewControllerMgrName);
}

template <class T>
void CViewControllerMgr::Create() {
    // Filed under typeid(T), the same key getController<T>() looks up; T needs a default
    // constructor.
    m_controllers[kGroup][std::type_index(typeid(T))] = std::make_shared<T>();
}

void CViewControllerMgr::addController(const std::shared_ptr<IController>& controller) {
    if (!controller) return;
    const IController& object = *controller;
    // typeid on a reference to a polymorphic object gives its runtime class, not IController.
    // getController must therefore be asked for exactly that class; asking for a base class of it
    // finds nothing.
    m_controllers[kGroup][std::type_index(typeid(object))] = controller;
}

// The controllers in creation order; those of both modes first.
void CViewControllerMgr::createControllers(EProjMode mode) {
    // Drops the registry's ownership, so pointers obtained earlier from getController may dangle
    // afterwards. Controllers filed with addController go too and have to be added again after
    // this call.
    m_controllers.clear();
    Create<CEditProjectController>();
    Create<CVisibleControll>();
    Create<CProgressController>();
    Create<CTerrainController>();
    Create<CFloatViewController>();
    Create<CRegionController>();
    Create<CFlattenController>();
    Create<CInfoCardController>();
    Create<CFloorMatchedCtrl>();
    Create<CFloorTreeController>();
    Create<CCloudModelCtrl>();
    Create<CSceneModel>();
    Create<COSMController>();
    Create<CBimController>();
    Create<CBimProjCtrl>();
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
    // The group is an unordered map, so no controller may count on another having had its
    // InitContext before.
    forEachController([context](IController& controller) { controller.InitContext(context); });
}

void CViewControllerMgr::init() {
    forEachController([](IController& controller) { controller.Init(); });
}

// The controllers that hear of a ready or closed project, in the order they hear it.
void CViewControllerMgr::Broadcast(void (IController::*call)()) {
    // Accepts null, so the sequence below can name controllers that the current mode never
    // created.
    const auto tell = [call](IController* controller) {
        if (controller) (controller->*call)();
    };
    tell(getController<CFloatViewController>());
    tell(getController<CRegionController>());
    tell(getController<CVisibleControll>());
    tell(getController<CInfoCardController>());
    tell(getController<CCloudModelCtrl>());
    tell(getController<CBimController>());
    tell(getController<CBimProjCtrl>());
    const CEditorContextMgr* context = FindEditorContext();
    // Without an editor context the mode falls back to BIMMODE, but the branches below also test
    // the context, so no tree controller is told; the floors still are.
    const EProjMode mode = context ? context->curProjMode() : EProjMode::BIMMODE;
    // In the scene mode the main project reaches the two tree controllers and no floors, while a
    // sub-project reaches CSubCompController and then CFloorTreeController.
    if (context && mode == EProjMode::BIMMODE) {
        tell(getController<CBimTreeController>());
    } else if (context && mode == EProjMode::SCENEMODE && context->isMainProject()) {
        tell(getController<CCompTreeController>());
        tell(getController<CGisTreeController>());
    } else if (context && mode == EProjMode::SCENEMODE) {
        tell(getController<CSubCompController>());
    }
    // The floors take part on a BIM project: in the BIM mode, or on a sub-project in the scene mode.
    const bool floors = !context || mode == EProjMode::BIMMODE || !context->isMainProject();
    if (floors) tell(getController<CFloorTreeController>());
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

void CViewControllerMgr::onProjectWritten() {
    const CEditorContextMgr* context = FindEditorContext();
    // The bindings are refreshed only for the main project outside the BIM mode; without a context
    // nothing happens.
    if (!context || context->curProjMode() == EProjMode::BIMMODE || !context->isMainProject()) return;
    if (CBimProjCtrl* bindings = getController<CBimProjCtrl>()) bindings->refresh();
}

void CViewControllerMgr::onSavingProject(const QString&) {
    const CEditorContextMgr* context = FindEditorContext();
    if (!context || context->curProjMode() != EProjMode::SCENEMODE) return;
    // Saving a sub-project updates its BIM projects and ends here; the record of created
    // sub-projects is cleared only when the main project is saved.
    if (!context->isMainProject()) {
        if (CSubCompController* subComps = getController<CSubCompController>()) subComps->updateSubProjectBimProjects();
        return;
    }
    if (CEditProjectController* projects = getController<CEditProjectController>()) projects->clearCreatedSubProject();
}

void CViewControllerMgr::flyToSelectComp() {
    FlyToSelection(getController<CInfoCardController>());
}

void CViewControllerMgr::rePosSelectComp() {
    const CEditorContextMgr* context = FindEditorContext();
    // A missing context counts as BIM mode, the same fallback as in Broadcast.
    const bool bimMode = !context || context->curProjMode() == EProjMode::BIMMODE;
    BringSelectionAhead(getController<CInfoCardController>(), bimMode);
}

void CViewControllerMgr::landingComp() {
    LandSelection(getController<CInfoCardController>());
}

// 0 opens the VXM dialog, 1 runs the FBX import command, 2 opens the OSM page and 3 the DWG
// dialog; other values do nothing. The FBX command needs no controller, whereas the other choices
// are silently dropped when theirs is not registered.
void CViewControllerMgr::importExternalSource(int sourceType) {
    if (sourceType == 1) ExecCommand("IMPORTFBX", QVariant());
    CBimController* bim = getController<CBimController>();
    if (bim && sourceType == 0) bim->openVxmDialog();
    if (bim && sourceType == 3) bim->openDWGBIMDialog();
    COSMController* osm = getController<COSMController>();
    if (osm && sourceType == 2) osm->openOSMPage();
}

}  // namespace Terrix
