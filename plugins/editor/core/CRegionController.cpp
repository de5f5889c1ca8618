/*
 * Runs area picking for one tool at a time: startRegion keeps the watcher, turns the camera down
 * and starts the region actor, whose points come back through OnRegionPicked and go on to the
 * watcher. While a tool picks, the mode signal is connected to getPlane, so a new mode restarts
 * the actor. Stops are deferred by a single-shot timer that a new start cancels. The actor is
 * looked up afresh at each use and may be null.
 */
#include "plugins/editor/core/CRegionController.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include <memory>

#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/IRegionWatcher.h"
#include "plugins/editor/core/TopDownView.h"

namespace Terrix {

namespace {

// The delay before a stop, so that the click that ended a region is handled first.
constexpr int kStopDelayMs = 64;

std::shared_ptr<BIZHUB::IRegionActor> RegionActor() {
    BIZHUB::IBizSceneMgr* scene = BIZHUB::FindBizSceneMgr();
    return scene ? scene->GetRegionActor() : nullptr;
}

QQuickItem* EngineViewItem(QQuickWidget* frame) {
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    // findChild searches descendants only, so the root's own name has to be tested separately.
    if (!root) return nullptr;
    if (root->objectName() == QLatin1String("bizEvent_unigineItem")) return root;
    return root->findChild<QQuickItem*>(QStringLiteral("bizEvent_unigineItem"));
}

}  // namespace

CRegionController::CRegionController() {
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(kStopDelayMs);
    connect(&m_stopTimer, &QTimer::timeout, this, [] {
        if (const std::shared_ptr<BIZHUB::IRegionActor> actor = RegionActor()) actor->StopRegion(true);
    });
}

// The actor must not keep a pointer to a controller that is gone.
CRegionController::~CRegionController() {
    if (const std::shared_ptr<BIZHUB::IRegionActor> actor = RegionActor()) actor->RemoveObserver(this);
}

void CRegionController::setRegionMode(RegionMode mode) {
    if (mode == m_regionMode) return;
    m_regionMode = mode;
    emit regionModeChanged();
}

void CRegionController::startRegion(IRegionWatcher* watcher, RegionMode mode) {
    m_watcher = watcher;
    // Set before the connection below, so that on a first start a changed mode does not run
    // getPlane ahead of the camera turn and then a second time. UniqueConnection keeps repeated
    // starts without a stop from adding further restarts per change.
    setRegionMode(mode);
    connect(this, &CRegionController::regionModeChanged, this, &CRegionController::getPlane, Qt::UniqueConnection);
    setTopView();
    getPlane();
}

void CRegionController::stopRegion() {
    // Cut first, so that later mode changes no longer start picking. The watcher goes at once, not
    // after the delay, so a region that completes meanwhile is reported to nobody.
    disconnect(this, &CRegionController::regionModeChanged, this, &CRegionController::getPlane);
    m_watcher = nullptr;
    clearRegionSoon();
}

void CRegionController::clearRegionSoon() {
    // Starting a running QTimer restarts it, so several calls in a row lead to one stop, 64 ms
    // after the last.
    m_stopTimer.start();
}

// A stop still pending from the last tool would end this picking: it is dropped.
void CRegionController::getPlane() {
    m_stopTimer.stop();
    if (const std::shared_ptr<BIZHUB::IRegionActor> actor = RegionActor())
        actor->StartRegion(m_regionMode == Rect ? BIZHUB::IRegionActor::Rectangle : BIZHUB::IRegionActor::Polygon);
    // Sent on every restart too, so a watcher can hear of several starts before its tool stops.
    if (m_watcher) m_watcher->OnRegionStarted();
}

bool CRegionController::setTopView() {
    CEditorContextMgr* context = FindEditorContext();
    QQuickWidget* frame = context ? context->frame() : nullptr;
    QQuickItem* view = EngineViewItem(frame);
    QWidget* render = BIZHUB::FindRenderWidget();
    if (!view || !render) return false;
    // The centre is cut to whole pixels, so an 801 by 601 view gives 400, 300. It then goes
    // through screen coordinates, because the QML frame and the render widget have separate
    // origins.
    const QPointF centre = view->mapToScene(QPointF(int(view->width() / 2), int(view->height() / 2)));
    return SetTopDownViewAt(render->mapFromGlobal(frame->mapToGlobal(centre.toPoint())));
}

void CRegionController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("regionController"), this);
}

void CRegionController::OnProjectReady() {
    setRegionMode(Rect);
    if (const std::shared_ptr<BIZHUB::IRegionActor> actor = RegionActor()) actor->AddObserver(this);
    m_watcher = nullptr;
}

void CRegionController::OnProjectClosed() {
    setRegionMode(Rect);
    if (const std::shared_ptr<BIZHUB::IRegionActor> actor = RegionActor()) actor->RemoveObserver(this);
}

void CRegionController::OnRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) {
    if (m_watcher) m_watcher->OnRegionPicked(points);
}

}  // namespace Terrix
