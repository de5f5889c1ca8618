/*
 * Forwards both calls to functions looked up by name in a separate library, so this code needs no
 * link to Qt WebEngine. One shared helper does the lookup and turns a miss into a reason for the
 * caller.
 */
#include "framework/sdk/WebViewLibrary.h"

#include <string>

#include "framework/sdk/webview/api/IWebView.h"
#include "platform/os/LoadedLibrary.h"

namespace HalvoSDK {

namespace {

// Something of this library, whose file names the folder the web view library lies in.
const char anchor = 0;

zkos::LibraryBeside& webViewLibrary() {
    static zkos::LibraryBeside library(&anchor, HALVO_SDK_WEBVIEW_LIBRARY);
    return library;
}

template <class Entry>
Entry resolve(const char* name, QString& failure) {
    std::string reason;
    const auto entry = webViewLibrary().ResolveFunction<Entry>(name, reason);
    // Written only on a miss, so text the caller already holds there survives a success.
    if (!entry) failure = QString::fromStdString(reason);
    return entry;
}

}  // namespace

IWebView* CreateWebView(bool isDev, QWidget* parent, QString& failure) {
    const auto create = resolve<CreateWebViewFunction>(kCreateWebViewEntry, failure);
    return create ? create(isDev, parent) : nullptr;
}

bool InitWebEngine(QString& failure) {
    const auto init = resolve<InitWebEngineFunction>(kInitWebEngineEntry, failure);
    if (init) init();
    return init != nullptr;
}

}  // namespace HalvoSDK
