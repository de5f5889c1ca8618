#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include "plugins/engine/context/IUnigineContextMgr.h"

class QGridLayout;

namespace NWUTILITY {
class CWidgetResizeHandler;
}

namespace BIZHUB {

class IBizHub;

// The editor tab's frameless top-level window: the frame's title bar over the
// engine's render widget in a grid, the frame's own window kept over the
// engine cell and in the stacking group of the window the main window lies in
// (its own, or the home page's it is embedded in). It deletes itself when closed; closing it ends a tab that no
// home page holds (no "ipcServer").
class CBizMainWindow : public QMainWindow, public QORA::UNIGINE::IUnigineContextCallBack {
    Q_OBJECT

public:
    CBizMainWindow();
    // Places the render widget and starts the engine on it; when the window
    // is shown at once ("ShowLatter" false), returns after the engine's first world.
    void SetUp();
    // The first frame stays; later ones are ignored.
    void SetFrame(IBizHub* frame);
    // Null once the frame's widget is gone.
    IBizHub* Frame() const { return m_frameWidget ? m_frame : nullptr; }
    void SetResizeable(bool resizeable);
    void UpdateFrameGeometry();
    void SetFrameSize(const QRect& size) { m_frameSize = size; }
    bool EngineReady() const { return m_engineReady; }

    void OnContextReady() override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The title bar's maximise button follows the window's state.
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void KeepFrameAbove();
    void OnReparented();

    QWidget* m_central = nullptr;
    QGridLayout* m_grid = nullptr;
    IBizHub* m_frame = nullptr;
    QPointer<QWidget> m_frameWidget;
    NWUTILITY::CWidgetResizeHandler* m_resizeHandler = nullptr;
    bool m_engineReady = false;
    QRect m_frameSize;
};

}  // namespace BIZHUB
