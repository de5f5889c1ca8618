#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>

#include <list>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgComp.h"

#include "plugins/editor/core/IController.h"

namespace QORA {
struct TaskResult;
}

namespace Terrix {

// "osmControl": the region page of OpenStreetMap around the main project and
// the import of the buildings it sends back as components of the main project.
class COSMController : public QObject, public IController {
    Q_OBJECT

public:
    // Every building of the OpenStreetMap JSON text becomes one extruded
    // component of the main project; the text is read off the window's thread
    // with progress, and one that cannot be read is refused with its reason.
    Q_INVOKABLE void exportOSMRegion(QVariant varRegion);
    // "longitude,latitude" of the main project's geographic centre.
    Q_INVOKABLE QVariant GetProjCenterPosition();
    // Shows the region page centred on the main project.
    void openOSMPage();

    // The region page beside the program centred on the geographic position
    // (x longitude, y latitude): "…/web/osmWeb/index.html?map=15/LAT/LON", 8 decimals.
    static QUrl regionPageUrl(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre);
    // "LON,LAT" with 6 significant digits each.
    static QString centreText(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre);

    void InitContext(QQmlContext* context) override;
    void Init() override {}

private:
    void endImport(std::list<ZKSmartZkg::SZKLGZkgComp>& built, const QString& projectGuid,
                   const QORA::TaskResult& result);

    bool m_importing = false;
};

}  // namespace Terrix
