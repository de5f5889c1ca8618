/*
 * Builds a web view around a page of its own that decides which addresses may load. The
 * constructor sets up the window, clears the profile's cache, connects the page's signals and then
 * installs the page. A load by the program passes through acceptNavigationRequest, which remembers
 * the address, and later main-frame requests are compared with it. The developer menu opens the
 * tools for that same page, one dialog at a time.
 */
#include "framework/sdk/webview/WebEngineView.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QNetworkProxyFactory>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "framework/sdk/webview/CDevTool.h"

namespace HalvoSDK {

namespace {

// A page whose main frame shows only the page the program loads into it and
// the program's own resources: the plug-ins' objects on its channel are not
// for other pages, local or remote, which go to the system's browser.
class LocalPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame) return true;
        // The program's own load (load, setUrl) names the page.
        if (type == NavigationTypeTyped) m_given = url.adjusted(QUrl::RemoveFragment);
        // Fragments are left out on both sides, so jumps within the page stay here: with
        // "page.html#a" loaded, "page.html#b" is accepted, while "other.html" goes to the browser.
        if (url.scheme() == QLatin1String("qrc") || url.adjusted(QUrl::RemoveFragment) == m_given) return true;
        QDesktopServices::openUrl(url);
        return false;
    }

private:
    QUrl m_given;
};

}  // namespace

WebEngineView::WebEngineView(bool isDev, QWidget* parent)
    : QWebEngineView(parent), m_isDev(isDev), m_page(new LocalPage(this)) {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    // This is a setting of the whole application, not of this view alone.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    m_page->setWebChannel(new QWebChannel(this));
    QWebEngineProfile* profile = m_page->profile();
    profile->clearHttpCache();
    QDir cache(profile->cachePath());
    // A cache folder that cannot be removed is only logged; the view works on with it.
    if (cache.exists() && !cache.removeRecursively())
        qWarning().noquote() << "delete cache folder failed " + cache.path();
    connect(this, &QWebEngineView::loadFinished, this, &WebEngineView::OnLoadFinished);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebEngineView::OnClose);
    setPage(m_page);
}

QWebChannel* WebEngineView::WebChannel() const { return m_page->webChannel(); }

void WebEngineView::OnLoadFinished(bool bOk) {
    if (bOk)
        raise();
    else
        qWarning() << "load url failed";
}

void WebEngineView::OnShowDevTool() {
    // The guarded pointer turns null when the dialog is destroyed, so an old dialog is touched
    // only while it exists. It is closed before the new one takes over the page's tools.
    if (m_devTool) {
        m_devTool->close();
        m_devTool->deleteLater();
    }
    m_devTool = new CDevTool(m_page, this);
}

void WebEngineView::OnUrlChanged(QUrl url) {
    QDesktopServices::openUrl(url);
    close();
    // Deletion waits for the event loop, so the view outlives the signal that called this slot.
    deleteLater();
}

void WebEngineView::OnClose() {
    qWarning() << "WebEngineView::OnClose" << 1;
    close();
}

void WebEngineView::contextMenuEvent(QContextMenuEvent* event) {
    // Without the developer flag the event is ignored, which passes it on to the parent widget.
    if (!page() || !m_isDev) {
        event->ignore();
        return;
    }
    QMenu* menu = page()->createStandardContextMenu();
    // Only the menu object is wanted; its standard actions give way to the two below.
    menu->clear();
    menu->addAction(QStringLiteral("Reload"), this, &QWebEngineView::reload);
    menu->addAction(QStringLiteral("DevTool"), this, &WebEngineView::OnShowDevTool);
    // popup() returns at once, so the menu must delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace HalvoSDK
