#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "framework/sdk/IWebMgr.h"
#include "framework/sdk/IWebObserver.h"
#include "framework/utility/ISubject.h"

namespace HalvoSDK {

class IWebView;

// The web view manager of the SDK manager, on the user-interface thread; QML
// reaches it as the context property "webViewMgr". It forgets its view as
// soon as the view is destroyed, whoever destroys it. Its views come from the
// web view library (WebViewLibrary.h), loaded with the first; when that
// library is missing a page does not open and a warning says why.
class CWebViewMgr : public QObject, public IWebMgr, public NWUTILITY::ISubject<IWebObserver> {
    Q_OBJECT

public:
    CWebViewMgr() = default;

    // The second OpenWebView, for QML.
    Q_INVOKABLE void openWeb(QString htmlFile, QRect geometry = QRect(), bool isDev = true);

    IHalvoSDKPlugin* GetSDKPlugin() override { return m_pSDKPlugin; }
    void SetSDKPlugin(IHalvoSDKPlugin* plugin) override { m_pSDKPlugin = plugin; }
    QWebChannel* GetWebChannel() override;
    // Starts Qt WebEngine before the application object exists; after that
    // it has no effect (Qt WebEngine Widgets sets itself up with its first view).
    void InitWebEngine() override;
    void CloseWebView() override;
    void RegisterContext(QQmlContext* context) override;
    void Reserved(void*) override {}
    void OpenWebView(QWidget* parent, const QString& htmlFile, const QRect& geometry,
                     const QHash<QString, QObject*>& objects) override;
    void OpenWebView(const QString& htmlFile, const QRect& geometry, bool isDev) override;
    void AddObserver(IWebObserver* observer) override;
    void RemoveObserver(IWebObserver* observer) override;

private:
    // Replaces the current view with a new one; null, with a warning, when no view can be made.
    IWebView* replaceView(bool isDev, QWidget* parent);
    // The current view; null once its window is gone.
    IWebView* view() const { return m_pView ? m_view : nullptr; }
    void notifyChannel();
    void showView(const QString& htmlFile);

    IHalvoSDKPlugin* m_pSDKPlugin = nullptr;  // not owned
    QPointer<QWidget> m_pView;  // the current view's window
    IWebView* m_view = nullptr;  // the current view, valid while m_pView is set
};

}  // namespace HalvoSDK
