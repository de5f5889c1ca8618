#pragma once

class QQmlContext;

namespace Terrix {

// A controller behind one QML panel or tool, owned by "VIEWCONTROLLER_MGR"
// and driven at the editor's lifecycle points.
class IController {
public:
    virtual ~IController() = default;
    // Sets the controller's context properties.
    virtual void InitContext(QQmlContext* context) = 0;
    // Runs once the main QML file is loaded.
    virtual void Init() = 0;
    virtual void OnProjectReady() {}
    virtual void OnProjectClosed() {}
    // Runs before the project's data are written.
    virtual void OnProjectSaved() {}
};

}  // namespace Terrix
