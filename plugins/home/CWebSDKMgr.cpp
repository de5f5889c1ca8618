/*
 * Publishes one Prop object in two ways: to the home window's QML context and to each web channel
 * reported by the web-view manager. Init must run before RegisterContext, or the context gets a
 * null propObject. Without an SDK plug-in the web-view steps are skipped.
 */
#include "plugins/home/CWebSDKMgr.h"

#include <QQmlContext>
#include <QWebChannel>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/IWebMgr.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/Prop.h"

namespace HalvoEditor {

namespace {

HalvoSDK::IWebMgr* WebViews() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    return sdk ? sdk->GetWebMgr() : nullptr;
}

}  // namespace

CWebSDKMgr::CWebSDKMgr() = default;

CWebSDKMgr::~CWebSDKMgr() = default;

void CWebSDKMgr::Init() {
    // Made before the observer is added, so a channel reported from then on finds the object.
    m_prop = std::make_unique<Prop>();
    if (HalvoSDK::IWebMgr* webViews = WebViews()) webViews->AddObserver(this);
}

void CWebSDKMgr::UnInit() {
    if (HalvoSDK::IWebMgr* webViews = WebViews()) webViews->RemoveObserver(this);
    // A page's channel forgets an object when it is destroyed.
    m_prop.reset();
}

void CWebSDKMgr::RegisterContext(QQmlContext* context) {
    context->setContextProperty("webSdkMgr", this);
    context->setContextProperty("propObject", m_prop.get());
    if (HalvoSDK::IWebMgr* webViews = WebViews()) webViews->RegisterContext(context);
}

void CWebSDKMgr::OnWebChannel(QWebChannel* channel) {
    if (m_prop) channel->registerObject("propObject", m_prop.get());
}

}  // namespace HalvoEditor
