/*
 * Lets QML pick a map region and turns the returned text into building components of the main
 * project. openOSMPage opens the region page at the project's centre, and exportOSMRegion starts a
 * project task that parses the text into a shared list. When the task ends, endImport hands that
 * list to the component manager. The importing flag spans the whole run and admits one import at a
 * time, and the progress display is opened and closed around it.
 */
#include "plugins/editor/core/COSMController.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include <iterator>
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

// Null when the manager or the controller is absent, so callers test it and the import then runs
// without a display.
CProgressController* ImportProgressDisplay() {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<CProgressController>() : nullptr;
}

void ShowTip(const QString& text) {
    if (CEditorContextMgr* context = FindEditorContext()) context->showTip(QStringLiteral("提示"), text);
}

}  // namespace

void COSMController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("osmControl"), this);
}

QUrl COSMController::regionPageUrl(const CZKIMPosition& centre) {
    QUrl url = QUrl::fromLocalFile(RegionPage());
    // Y goes before X. X 116.4 and Y 39.9 give "map=15/39.90000000/116.40000000"; the fixed format
    // avoids exponents and keeps eight decimals.
    url.setQuery(QStringLiteral("map=15/") + QString::number(centre.GetY(), 'f', 8) + QLatin1Char('/') +
                 QString::number(centre.GetX(), 'f', 8));
    return url;
}

QString COSMController::centreText(const CZKIMPosition& centre) {
    // X comes first here, unlike in the page's query, and the default format keeps six significant
    // digits: 116.391275 becomes "116.391".
    return QString::number(centre.GetX()) + QLatin1Char(',') + QString::number(centre.GetY());
}

void COSMController::openOSMPage() {
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    if (!main) return;
    const QUrl url = regionPageUrl(main->GetGeoCenter());
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    // The page lives in the QML root of the view's frame. If the view, a QQuickWidget frame or its
    // root is missing, nothing opens.
    auto* frame = view ? dynamic_cast<QQuickWidget*>(view->GetFrame()) : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    // Functions declared in QML take their arguments as QVariant, so the text is wrapped to match
    // the signature.
    if (root) QMetaObject::invokeMethod(root, "openWebEngine", Q_ARG(QVariant, QVariant(url.toString())));
}

QVariant COSMController::GetProjCenterPosition() {
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    // An empty string rather than an invalid QVariant, so QML gets a string in either case.
    if (!main) return QVariant(QString());
    return QVariant(centreText(main->GetGeoCenter()));
}

void COSMController::exportOSMRegion(QVariant varRegion) {
    const QString text = varRegion.toString();
    if (text.isEmpty()) return;
    // Checked before any project lookup; the running import keeps its flag and its display.
    if (m_importing) {
        ShowTip(QStringLiteral("上一次 OSM 建筑导入尚未结束"));
        return;
    }
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBProj* project = main ? main->GetProject() : nullptr;
    if (!project) return;
    const QString projectGuid = main->GetGuid();
    // Set after the last early return, because endImport is what clears it; a return below this
    // point would block later imports.
    m_importing = true;
    if (CProgressController* progress = ImportProgressDisplay()) progress->beginWork(QStringLiteral("OSM 建筑导入"));
    // Closing the project cancels the task and waits for it, so the project outlives the parse.
    auto built = std::make_shared<std::list<ZKSmartZkg::SZKLGZkgComp>>();
    // The task fills the list and the finishing callback empties it. Both hold the shared pointer,
    // so the list outlives this function.
    QORA::ProjectTasks::getInstance()->start(
        QString::fromStdWString(project->GetGuid().GetText()), this,
        [project, text, built](QORA::TaskControl& control) {
            // Starting at -1 lets the first 0 percent through; after that only a higher whole
            // percent is reported, which spares repeated updates.
            int told = -1;
            COsmBuildingParser parser([project](const CZKIMPosition& geo) { return project->CvtGeoToLocal(geo); },
                                      [&control, &told](int handled, int total) {
                                          // With 50 of 200 handled, 90 * 50 / 200 is 22.5, cut to
                                          // 22. The parse ends at 90, leaving the rest for the
                                          // component import.
                                          const int percent = static_cast<int>(kParseShare * handled / total);
                                          if (percent > told) control.setProgress(told = percent);
                                      });
            // On failure the shared list stays empty, and the parser's error becomes the reason
            // shown at the end.
            if (!parser.parse(text)) return QORA::TaskResult::failure(parser.error());
            *built = std::move(parser.compList());
            return QORA::TaskResult::success();
        },
        [this, built, projectGuid](const QORA::TaskResult& result) { endImport(*built, projectGuid, result); },
        [](int percent) {
            if (CProgressController* progress = ImportProgressDisplay()) progress->advanceWork(percent);
        });
}

void COSMController::endImport(std::list<ZKSmartZkg::SZKLGZkgComp>& built, const QString& projectGuid,
                               const QORA::TaskResult& result) {
    // Cleared first and for every outcome, so a failed or cancelled run doesn't block the next
    // one.
    m_importing = false;
    if (result.ok) {
        if (auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName)) {
            QORA::UNIGINE::SZkgModelData data;
            // Moves the components out of the list instead of copying them; the elements left in
            // built must not be used afterwards.
            data.comps.assign(std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
            comps->ImportZkgDataComps(projectGuid, &data, true);
        }
    }
    // Closes the display after the component import, and also after failure or cancellation, to
    // match beginWork.
    if (CProgressController* progress = ImportProgressDisplay()) progress->endWork();
    // Cancelling ends quietly; only a real failure shows its reason.
    if (!result.ok && !result.cancelled) ShowTip(result.reason);
}

}  // namespace Terrix
