/*
 * Creates the main window once and passes layout calls on to it. The window is held weakly, so
 * after it has deleted itself the setters do nothing and the getters return null.
 */
#include "plugins/biz/CBizViewContext.h"

#include "plugins/biz/CBizMainWindow.h"

namespace BIZHUB {

// The window is not deleted here, as a QPointer owns nothing.
CBizViewContext::~CBizViewContext() = default;

bool CBizViewContext::CreateMainWindow() {
    if (m_mainWindow) return true;
    m_mainWindow = new CBizMainWindow;
    m_mainWindow->SetUp();
    return true;
}

QWidget* CBizViewContext::GetMainWindow() {
    return m_mainWindow;
}

QWidget* CBizViewContext::GetCentralWidget() {
    return m_mainWindow ? m_mainWindow->centralWidget() : nullptr;
}

void CBizViewContext::SetFrame(IBizHub* frame) {
    if (m_mainWindow) m_mainWindow->SetFrame(frame);
}

IBizHub* CBizViewContext::GetFrame() {
    return m_mainWindow ? m_mainWindow->Frame() : nullptr;
}

void CBizViewContext::CloseMainWindow() {
    if (!m_mainWindow) return;
    CBizMainWindow* window = m_mainWindow;
    // Cleared before close, so code that runs during the closing already finds no main window; the
    // local copy keeps it reachable for the call.
    m_mainWindow = nullptr;
    window->close();
}

void CBizViewContext::SetResizeable(bool resizeable) {
    if (m_mainWindow) m_mainWindow->SetResizeable(resizeable);
}

void CBizViewContext::UpdateFrameGeometry() {
    if (m_mainWindow) m_mainWindow->UpdateFrameGeometry();
}

void CBizViewContext::SetFrameSize(const QRect& size) {
    if (m_mainWindow) m_mainWindow->SetFrameSize(size);
}

}  // namespace BIZHUB
