#pragma once

#include <QHash>
#include <QRect>
#include <QString>

class QObject;
class QQmlContext;
class QWebChannel;
class QWidget;

namespace HalvoSDK {

class IHalvoSDKPlugin;
class IWebObserver;

// The web view manager: at most one web view window of a local HTML page at a
// time, whose web channel carries the objects of the caller and the observers.
// The operations keep this order.
class IWebMgr {
public:
    virtual ~IWebMgr() = default;
    virtual IHalvoSDKPlugin* GetSDKPlugin() = 0;
    virtual void SetSDKPlugin(IHalvoSDKPlugin* plugin) = 0;
    // The channel of the current view's page; null without a view.
    virtual QWebChannel* GetWebChannel() = 0;
    virtual void InitWebEngine() = 0;
    // Closes the current view and deletes it later.
    virtual void CloseWebView() = 0;
    // Sets the context property "webViewMgr" to this manager.
    virtual void RegisterContext(QQmlContext* context) = 0;
    // Has no effect.
    virtual void Reserved(void* unused) = 0;
    // Opens the page in a new view of the parent (the old view closes) with the
    // objects on its channel, at the geometry when it is not empty; no
    // developer menu.
    virtual void OpenWebView(QWidget* parent, const QString& htmlFile, const QRect& geometry,
                             const QHash<QString, QObject*>& objects) = 0;
    // Opens the page in a new window of its own (the old view closes), of the
    // geometry's size when it is not empty, with the developer menu.
    virtual void OpenWebView(const QString& htmlFile, const QRect& geometry, bool isDev) = 0;
    // Observers are called with the new page's channel, priority 5.
    virtual void AddObserver(IWebObserver* observer) = 0;
    virtual void RemoveObserver(IWebObserver* observer) = 0;
};

}  // namespace HalvoSDK
