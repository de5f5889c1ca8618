#pragma once

#include <QDialog>

class QWebEnginePage;
class QWebEngineView;

namespace HalvoSDK {

// The developer tools of a page, in a dialog of their own that shows itself.
class CDevTool : public QDialog {
    Q_OBJECT

public:
    CDevTool(QWebEnginePage* page, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineView* m_view;
};

}  // namespace HalvoSDK
