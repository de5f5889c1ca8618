// The library's C entries, which the web view manager resolves by name.
#include <QCoreApplication>
#include <QtWebEngine/qtwebengineglobal.h>

#include "framework/sdk/webview/WebEngineView.h"

extern "C" {

__attribute__((visibility("default"))) HalvoSDK::IWebView* HalvoSDKCreateWebView(bool isDev, QWidget* parent) {
    return new HalvoSDK::WebEngineView(isDev, parent);
}

// Qt WebEngine Widgets sets itself up when the application is made;
// QtWebEngine::initialize() then only warns, so it runs only before that.
__attribute__((visibility("default"))) void HalvoSDKInitWebEngine() {
    if (!QCoreApplication::instance()) QtWebEngine::initialize();
}

}
