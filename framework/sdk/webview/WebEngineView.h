#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include "framework/sdk/webview/api/IWebView.h"

class QWebChannel;

namespace HalvoSDK {

class CDevTool;

// A frameless, application-modal web view whose page carries a web channel.
// Its main frame stays on the page it is given and the program's resources:
// other addresses, local ones too, go to the system's browser. With the developer flag its context menu offers "Reload" and
// "DevTool"; without it there is none.
class WebEngineView : public QWebEngineView, public IWebView {
    Q_OBJECT

public:
    explicit WebEngineView(bool isDev, QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QWebChannel* WebChannel() const override;
    void Load(const QUrl& page) override { load(page); }

public slots:
    void OnLoadFinished(bool bOk);
    void OnShowDevTool();
    void OnUrlChanged(QUrl url);
    void OnClose();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_isDev;
    QWebEnginePage* m_page;
    QPointer<CDevTool> m_devTool;
};

}  // namespace HalvoSDK
