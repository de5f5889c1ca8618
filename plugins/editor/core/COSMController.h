#pragma once

#include <QObject>
#include <QVariant>

#include "plugins/editor/core/IController.h"

namespace Terrix {

// "osmControl": the region page of OpenStreetMap around the main project and
// the import of the buildings it sends back as components of the main project.
class COSMController : public QObject, public IController {
    Q_OBJECT

public:
    // Every building of the OpenStreetMap JSON text becomes one extruded
    // component; a text that cannot be read is refused with its reason.
    Q_INVOKABLE void exportOSMRegion(QVariant varRegion);
    // "longitude,latitude" of the main project's geographic centre.
    Q_INVOKABLE QVariant GetProjCenterPosition();
    // Shows the region page centred on the main project.
    void openOSMPage();

    void InitContext(QQmlContext* context) override;
    void Init() override {}
};

}  // namespace Terrix
