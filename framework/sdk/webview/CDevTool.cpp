/*
 * Shows a page's developer tools by making the dialog's own view their display. The view is in no
 * layout, so resizeEvent has to fit it to the dialog.
 */
#include "framework/sdk/webview/CDevTool.h"

#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace HalvoSDK {

CDevTool::CDevTool(QWebEnginePage* page, QWidget* parent) : QDialog(parent), m_view(new QWebEngineView(this)) {
    setMinimumSize(1280, 768);
    setWindowTitle(QStringLiteral("devTool"));
    page->setDevToolsPage(m_view->page());
    raise();
    show();
}

void CDevTool::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_view->resize(event->size());
}

}  // namespace HalvoSDK
