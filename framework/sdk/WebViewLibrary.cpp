#include "framework/sdk/WebViewLibrary.h"

#include <QFileInfo>
#include <QLibrary>

#include "framework/sdk/webview/api/IWebView.h"
#include "platform/os/LoadedLibrary.h"

namespace HalvoSDK {

namespace {

// Something of this library, whose file names the folder the web view library lies in.
const char anchor = 0;

// The loaded web view library; null, with the reason, when it cannot be loaded.
QLibrary* webViewLibrary(QString& failure) {
    static QLibrary* loaded = nullptr;
    static QString loadFailure;
    if (!loaded && loadFailure.isEmpty()) {
        const QString self = QString::fromStdString(zkos::LoadedFileOf(&anchor).string());
        auto* library = new QLibrary(QFileInfo(self).absolutePath() + QStringLiteral("/" HALVO_SDK_WEBVIEW_LIBRARY));
        if (library->load()) {
            loaded = library;
        } else {
            loadFailure = library->errorString();
            delete library;
        }
    }
    failure = loadFailure;
    return loaded;
}

template <class Entry>
Entry resolve(const char* name, QString& failure) {
    QLibrary* library = webViewLibrary(failure);
    if (!library) return nullptr;
    const auto entry = reinterpret_cast<Entry>(library->resolve(name));
    if (!entry) failure = library->fileName() + QStringLiteral(" has no ") + QLatin1String(name);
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
