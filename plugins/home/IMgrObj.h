#pragma once

class QQmlContext;

namespace HalvoEditor {

// A manager of the home plug-in, held by the application object's registry.
class IMgrObj {
public:
    virtual ~IMgrObj() = default;
    virtual void Init() = 0;
    virtual void UnInit() = 0;
    // While the home window is built, before its page loads.
    virtual void RegisterContext(QQmlContext* context) { (void)context; }
    // Once the home window's page has loaded.
    virtual void OnViewReady() {}
};

}  // namespace HalvoEditor
