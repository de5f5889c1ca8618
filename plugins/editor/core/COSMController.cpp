#include "plugins/editor/core/COSMController.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include <iterator>
#include <list>
#include <memory>

#include "core/db/base/IZKDBProj.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/COsmBuildingParser.h"
#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// The page's share of the progress before the component manager imports.
constexpr double kParseShare = 90.0;

// The region page beside the program.
QString RegionPage() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/web/osmWeb/index.html");
}

CProgressController* ImportProgressDisplay() {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<CProgressController>() : nullptr;
}

}  // namespace

void COSMController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("osmControl"), this);
}

QUrl COSMController::regionPageUrl(const CZKIMPosition& centre) {
    QUrl url = QUrl::fromLocalFile(RegionPage());
    url.setQuery(QStringLiteral("map=15/") + QString::number(centre.GetY(), 'f', 8) + QLatin1Char('/') +
                 QString::number(centre.GetX(), 'f', 8));
    return url;
}

QString COSMController::centreText(const CZKIMPosition& centre) {
    return QString::number(centre.GetX()) + QLatin1Char(',') + QString::number(centre.GetY());
}

void COSMController::openOSMPage() {
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    if (!main) return;
    const QUrl url = regionPageUrl(main->GetGeoCenter());
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    auto* frame = view ? dynamic_cast<QQuickWidget*>(view->GetFrame()) : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    if (root) QMetaObject::invokeMethod(root, "openWebEngine", Q_ARG(QVariant, QVariant(url.toString())));
}

QVariant COSMController::GetProjCenterPosition() {
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    if (!main) return QVariant(QString());
    return QVariant(centreText(main->GetGeoCenter()));
}

// The text is read in a task of the main project while the window goes on;
// its buildings become components on the window's thread.
void COSMController::exportOSMRegion(QVariant varRegion) {
    const QString text = varRegion.toString();
    if (text.isEmpty()) return;
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBProj* project = main ? main->GetProject() : nullptr;
    if (!project) return;
    if (m_importing) {
        if (CEditorContextMgr* context = FindEditorContext())
            context->showTip(QStringLiteral("提示"), QStringLiteral("OSM 建筑导入中，请稍后重试"));
        return;
    }
    m_importing = true;
    if (CProgressController* progress = ImportProgressDisplay()) progress->beginWork(QStringLiteral("OSM 建筑导入"));
    auto buildings = std::make_shared<std::list<ZKSmartZkg::SZKLGZkgComp>>();
    const QString guid = main->GetGuid();
    // Closing the project cancels the task and waits for it before the project goes.
    QORA::ProjectTasks::getInstance()->start(
        QString::fromStdWString(project->GetGuid().GetText()), this,
        [project, text, buildings](QORA::TaskControl& control) {
            COsmBuildingParser parser(
                [project](const CZKIMPosition& geo) { return project->CvtGeoToLocal(geo); },
                [&control](int handled, int total) { control.setProgress(int(kParseShare * handled / total)); });
            if (!parser.parse(text)) return QORA::TaskResult::failure(parser.error());
            *buildings = std::move(parser.compList());
            return QORA::TaskResult::success();
        },
        [this, guid, buildings](const QORA::TaskResult& result) { finishImport(guid, *buildings, result); },
        [](int percent) {
            if (CProgressController* progress = ImportProgressDisplay()) progress->advanceWork(percent);
        });
}

void COSMController::finishImport(const QString& mainGuid, std::list<ZKSmartZkg::SZKLGZkgComp>& buildings,
                                  const QORA::TaskResult& result) {
    m_importing = false;
    auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    if (result.ok && comps) {
        QORA::UNIGINE::SZkgModelData data;
        data.comps.assign(std::make_move_iterator(buildings.begin()), std::make_move_iterator(buildings.end()));
        comps->ImportZkgDataComps(mainGuid, &data, true);
    }
    if (CProgressController* progress = ImportProgressDisplay()) progress->endWork();
    if (result.ok || result.cancelled) return;
    if (CEditorContextMgr* context = FindEditorContext()) context->showTip(QStringLiteral("提示"), result.reason);
}

}  // namespace Terrix
