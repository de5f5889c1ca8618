#pragma once

// The business framework's main manager ("BIZHOST_MGR") as the kernel and the
// other plug-ins see it. The business plug-in implements these interfaces;
// they live here, below every plug-in, because the command manager asks the
// manager for its main window.

class QRect;
class QWidget;

namespace BIZHUB {

class IBizHub;
class IBizUtil;

// Creates, holds and lays out the business main window.
class IBizViewContext {
public:
    virtual ~IBizViewContext() = default;
    virtual bool CreateMainWindow() = 0;
    // The main window, or null before it exists.
    virtual QWidget* GetMainWindow() = 0;
    virtual QWidget* GetCentralWidget() = 0;
    virtual void SetFrame(IBizHub* frame) = 0;
    virtual IBizHub* GetFrame() = 0;
    virtual void CloseMainWindow() = 0;
    virtual void SetResizeable(bool resizeable) = 0;
    virtual void UpdateFrameGeometry() = 0;
    virtual void SetFrameSize(const QRect& size) = 0;
};

class IBizMgr {
public:
    virtual ~IBizMgr() = default;
    // A new frame over the main window, owned by the caller.
    virtual IBizHub* CreateVistrelFrame() = 0;
    // Owned by the manager; set up in its Init.
    virtual IBizViewContext* GetViewContext() = 0;
    virtual IBizUtil* GetBizUtil() = 0;
};

}  // namespace BIZHUB
