#pragma once

// The home plug-in's bridge to the SDK's web pages: "propObject" on the web
// channel of every page the SDK's web-view manager opens.
#include <QObject>

#include <memory>

#include "framework/sdk/IWebObserver.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class Prop;

class CWebSDKMgr : public QObject, public IMgrObj, public HalvoSDK::IWebObserver {
    Q_OBJECT
public:
    CWebSDKMgr();
    ~CWebSDKMgr() override;
    void Init() override;
    // Also leaves the web-view manager: no page is offered to a bridge gone.
    void UnInit() override;
    void RegisterContext(QQmlContext* context) override;
    void OnWebChannel(QWebChannel* channel) override;

    Prop* GetProp() const { return m_prop.get(); }

private:
    std::unique_ptr<Prop> m_prop;  // from Init to UnInit
};

}  // namespace HalvoEditor
