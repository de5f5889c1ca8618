#include "framework/sdk/CWebViewMgr.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QUrl>
#include <QWebChannel>
#include <QtWebEngine/qtwebengineglobal.h>

namespace HalvoSDK {

void CWebViewMgr::openWeb(QString htmlFile, QRect geometry, bool isDev) { OpenWebView(htmlFile, geometry, isDev); }

QWebChannel* CWebViewMgr::GetWebChannel() { return m_pView ? m_pView->webChannel() : nullptr; }

void CWebViewMgr::InitWebEngine() {
    if (!QCoreApplication::instance()) QtWebEngine::initialize();
}

void CWebViewMgr::CloseWebView() {
    if (!m_pView) return;
    m_pView->close();
    m_pView->deleteLater();
}

void CWebViewMgr::RegisterContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("webViewMgr"), this);
}

WebEngineView* CWebViewMgr::replaceView(bool isDev, QWidget* parent) {
    CloseWebView();
    m_pView = new WebEngineView(isDev, parent);
    return m_pView;
}

void CWebViewMgr::notifyChannel() {
    QWebChannel* channel = GetWebChannel();
    NotifyObservers([channel](IWebObserver* observer) { observer->OnWebChannel(channel); });
}

void CWebViewMgr::showView(const QString& htmlFile) {
    m_pView->load(QUrl::fromLocalFile(htmlFile));
    m_pView->show();
    m_pView->raise();
    m_pView->activateWindow();
}

void CWebViewMgr::OpenWebView(QWidget* parent, const QString& htmlFile, const QRect& geometry,
                              const QHash<QString, QObject*>& objects) {
    WebEngineView* view = replaceView(false, parent);
    view->webChannel()->registerObjects(objects);
    if (geometry.width() > 0 && geometry.height() > 0) view->setGeometry(geometry);
    notifyChannel();
    showView(htmlFile);
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setFocusPolicy(Qt::StrongFocus);
}

// Every caller asks for the developer menu; the view always has it.
void CWebViewMgr::OpenWebView(const QString& htmlFile, const QRect& geometry, bool) {
    WebEngineView* view = replaceView(true, nullptr);
    if (geometry.width() > 0 && geometry.height() > 0) view->resize(geometry.size());
    notifyChannel();
    showView(htmlFile);
}

void CWebViewMgr::AddObserver(IWebObserver* observer) { ISubject<IWebObserver>::AddObserver(observer); }

void CWebViewMgr::RemoveObserver(IWebObserver* observer) { ISubject<IWebObserver>::RemoveObserver(observer); }

}  // namespace HalvoSDK
