/*
 * Shows local HTML files in one web view at a time. Both ways of opening a page replace the view,
 * tell the observers its channel and load the file last, so observers can prepare the channel
 * before the page runs.
 */
#include "framework/sdk/CWebViewMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlContext>
#include <QUrl>
#include <QWebChannel>
#include <QWidget>

#include "framework/sdk/WebViewLibrary.h"
#include "framework/sdk/webview/api/IWebView.h"

namespace HalvoSDK {

void CWebViewMgr::openWeb(QString htmlFile, QRect geometry, bool isDev) { OpenWebView(htmlFile, geometry, isDev); }

QWebChannel* CWebViewMgr::GetWebChannel() {
    IWebView* current = view();
    return current ? current->WebChannel() : nullptr;
}

void CWebViewMgr::InitWebEngine() {
    if (QCoreApplication::instance()) return;
    QString failure;
    // The qualifier picks the free function; the bare name would find this method.
    if (!HalvoSDK::InitWebEngine(failure)) qWarning().noquote() << "web engine not started:" << failure;
}

// The window closes at once but is deleted later by the event loop, so m_pView stays set, and the
// old channel reachable, until then.
void CWebViewMgr::CloseWebView() {
    if (!m_pView) return;
    m_pView->close();
    m_pView->deleteLater();
}

void CWebViewMgr::RegisterContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("webViewMgr"), this);
}

// On failure both pointers end up null, so the previous view is no longer reachable from here even
// while its deletion is pending.
IWebView* CWebViewMgr::replaceView(bool isDev, QWidget* parent) {
    CloseWebView();
    QString failure;
    m_view = CreateWebView(isDev, parent, failure);
    m_pView = m_view ? m_view->Widget() : nullptr;
    if (!m_view) qWarning().noquote() << "web view not opened:" << failure;
    return m_view;
}

void CWebViewMgr::notifyChannel() {
    QWebChannel* channel = GetWebChannel();
    NotifyObservers([channel](IWebObserver* observer) { observer->OnWebChannel(channel); });
}

// Needs a current view; both callers return early when replaceView gave none.
void CWebViewMgr::showView(const QString& htmlFile) {
    m_view->Load(QUrl::fromLocalFile(htmlFile));
    m_pView->show();
    m_pView->raise();
    m_pView->activateWindow();
}

void CWebViewMgr::OpenWebView(QWidget* parent, const QString& htmlFile, const QRect& geometry,
                              const QHash<QString, QObject*>& objects) {
    IWebView* view = replaceView(false, parent);
    if (!view) return;
    // Done before the page loads, so that its scripts find the objects on the channel.
    view->WebChannel()->registerObjects(objects);
    // An empty rectangle, such as a default QRect, leaves the view's own geometry.
    if (geometry.width() > 0 && geometry.height() > 0) m_pView->setGeometry(geometry);
    notifyChannel();
    showView(htmlFile);
    m_pView->setAttribute(Qt::WA_AlwaysStackOnTop);
    m_pView->setFocusPolicy(Qt::StrongFocus);
}

// Every caller asks for the developer menu; the view always has it.
void CWebViewMgr::OpenWebView(const QString& htmlFile, const QRect& geometry, bool) {
    if (!replaceView(true, nullptr)) return;
    // Only the size is taken: a rectangle at 10, 20 of 800 by 600 gives an 800 by 600 window whose
    // position is not set here.
    if (geometry.width() > 0 && geometry.height() > 0) m_pView->resize(geometry.size());
    notifyChannel();
    showView(htmlFile);
}

// The qualifier is needed, as the bare name would call this method again without end; the same
// goes for RemoveObserver.
void CWebViewMgr::AddObserver(IWebObserver* observer) { ISubject<IWebObserver>::AddObserver(observer); }

void CWebViewMgr::RemoveObserver(IWebObserver* observer) { ISubject<IWebObserver>::RemoveObserver(observer); }

}  // namespace HalvoSDK
