#pragma once

#include <QString>

class QQuickView;
class QWidget;

namespace BIZHUB {

// A business frame: a widget of its own, placed over the engine view as a
// separate top-level window, and a title bar shown in the main window's grid.
class IBizHub {
public:
    virtual ~IBizHub() = default;
    virtual void SetTitleSource(const QString& /*url*/) {}
    virtual QWidget* GetTitleWidget() { return nullptr; }
    virtual QQuickView* GetTitleBar() { return nullptr; }
    // Sets a property of the title bar's QML root object.
    virtual void SetTitleProperty(const QString& /*name*/, const QString& /*value*/) {}
    virtual bool IsFrameValid() { return false; }
    virtual QWidget* GetWidget() = 0;
};

}  // namespace BIZHUB
