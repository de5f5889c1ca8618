#pragma once

#include "plugins/biz/IVistrelFrame.h"

class QQuickItem;

namespace BIZHUB {

class CTitleBar;

// The title-bar frame: a transparent top-level QML overlay over the engine
// view, whose "bizEvent" item hands its input to the sync widget, and a QML
// title bar in the main window's grid.
class CVistrelFrame : public IVistrelFrame {
    Q_OBJECT

public:
    explicit CVistrelFrame(QWidget* parent);

    void SetTitleSource(const QString& url) override;
    QWidget* GetTitleWidget() override;
    QQuickView* GetTitleBar() override;
    void SetTitleProperty(const QString& name, const QString& value) override;
    bool IsFrameValid() override { return true; }
    QWidget* GetWidget() override { return this; }

    void SetSource(const QString& url) override;
    QQuickWidget* GetQuickWidget() override { return this; }
    void SetSyncWidget(QWidget* widget) override;

public slots:
    void onSynSize();

private:
    void CreateTitleBar();
    void HandFocusTo(QQuickItem* item);

    CTitleBar* m_titleBar = nullptr;
};

}  // namespace BIZHUB
