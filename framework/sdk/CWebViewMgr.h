#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "framework/sdk/IWebMgr.h"
#include "framework/sdk/IWebObserver.h"
#include "framework/sdk/WebEngineView.h"
#include "framework/utility/ISubject.h"

namespace HalvoSDK {

// The web view manager of the SDK manager, on the user-interface thread; QML
// reaches it as the context property "webViewMgr". It forgets its view as
// soon as the view is destroyed, whoever destroys it.
class CWebViewMgr : public QObject, public IWebMgr, public NWUTILITY::ISubject<IWebObserver> {
    Q_OBJECT

public:
    CWebViewMgr() = default;

    // The second OpenWebView, for QML.
    Q_INVOKABLE void openWeb(QString htmlFile, QRect geometry = QRect(), bool isDev = true);

    IHalvoSDKPlugin* GetSDKPlugin() override { return m_pSDKPlugin; }
    void SetSDKPlugin(IHalvoSDKPlugin* plugin) override { m_pSDKPlugin = plugin; }
    QWebChannel* GetWebChannel() override;
    // Qt WebEngine Widgets sets itself up when the application is made;
    // QtWebEngine::initialize() then only warns, so it runs only before that.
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
    // Replaces the current view with a new one.
    WebEngineView* replaceView(bool isDev, QWidget* parent);
    void notifyChannel();
    void showView(const QString& htmlFile);

    IHalvoSDKPlugin* m_pSDKPlugin = nullptr;  // not owned
    QPointer<WebEngineView> m_pView;
};

}  // namespace HalvoSDK
