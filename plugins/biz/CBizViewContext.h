#pragma once

#include <QPointer>

#include "framework/kernel/IBizMgr.h"

namespace BIZHUB {

class CBizMainWindow;

// The view context of "BIZHOST_MGR": makes the main window and forwards the
// layout operations to it. The window deletes itself when it is closed.
class CBizViewContext : public IBizViewContext {
public:
    ~CBizViewContext() override;
    bool CreateMainWindow() override;
    QWidget* GetMainWindow() override;
    QWidget* GetCentralWidget() override;
    void SetFrame(IBizHub* frame) override;
    IBizHub* GetFrame() override;
    void CloseMainWindow() override;
    void SetResizeable(bool resizeable) override;
    void UpdateFrameGeometry() override;
    void SetFrameSize(const QRect& size) override;

private:
    QPointer<CBizMainWindow> m_mainWindow;
};

}  // namespace BIZHUB
