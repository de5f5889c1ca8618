#include "plugins/editor/core/COSMController.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include <iterator>

#include "core/db/base/IZKDBProj.h"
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

// The progress display for the length of one import.
class ImportProgress {
public:
    ImportProgress() : m_progress(ImportProgressDisplay()) {
        if (m_progress) m_progress->beginWork(QStringLiteral("OSM 建筑导入"));
    }
    ~ImportProgress() {
        if (m_progress) m_progress->endWork();
    }
    void advance(double percent) {
        if (m_progress) m_progress->advanceWork(percent);
    }

private:
    CProgressController* m_progress;
};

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

void COSMController::exportOSMRegion(QVariant varRegion) {
    const QString text = varRegion.toString();
    if (text.isEmpty()) return;
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBProj* project = main ? main->GetProject() : nullptr;
    if (!project) return;
    ImportProgress progress;
    COsmBuildingParser parser([project](const CZKIMPosition& geo) { return project->CvtGeoToLocal(geo); },
                              [&progress](int handled, int total) { progress.advance(kParseShare * handled / total); });
    if (!parser.parse(text)) {
        if (CEditorContextMgr* context = FindEditorContext()) context->showTip(QStringLiteral("提示"), parser.error());
        return;
    }
    auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    if (!comps) return;
    QORA::UNIGINE::SZkgModelData data;
    std::list<ZKSmartZkg::SZKLGZkgComp>& built = parser.compList();
    data.comps.assign(std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
    comps->ImportZkgDataComps(main->GetGuid(), &data, true);
}

}  // namespace Terrix
