#pragma once

// The home plug-in's only top-level window: a frameless view of the home page
// "qrc:/qmls/main.qml", whose QML title bar drives it (maximise, minimise,
// restore, drag, close, logout).
#include <QQuickView>
#include <QString>
#include <QStringList>

namespace HalvoEditor {

class CFrameWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(bool isMaxed READ isMaxed NOTIFY isMaxedChanged)
public:
    explicit CFrameWindow(QWindow* parent = nullptr);

    bool isMaxed() const { return m_isMaxed; }
    bool IsMaxBeforeMinimized() const { return m_maxBeforeMinimized; }

    Q_INVOKABLE void showMaximized();
    Q_INVOKABLE void showMinimized();
    Q_INVOKABLE void showNormal();
    Q_INVOKABLE void close(bool bSaveProj);
    Q_INVOKABLE void move(double xOffset, double yOffset);
    // Closes as close does; once this process has ended, a script starts the login again.
    Q_INVOKABLE void logout(bool bSaveProj);
    // Restores the window while its maximised title bar is dragged, centred on
    // the maximised area, the cursor at the same relative place across it.
    Q_INVOKABLE void changeSize();

    // The script logout writes and starts: it waits until the process waitFor has ended, deletes itself
    // and runs the command.
    static QByteArray LogoutScript(const QStringList& command, qint64 waitFor);
    // The login shell beside the program's folder (appDir/../../shell/VXMShell).
    static QString LoginShellPath(const QString& appDir);
    // What shows the login again: the login shell with "notAutoLogin" where it is installed, else the
    // editor program itself, whose first window is the login.
    static QStringList LoginCommand(const QString& appDir, const QString& program);

signals:
    void beforeClosing(bool bSaveProj);
    // A close the page did not ask for (the window manager's close, Alt+F4): the page asks first.
    void closeRequested();
    void isMaxedChanged();
    void moved();
    void resized();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void onStatusChanged(QQuickView::Status status);
    void SetMaxed(bool maxed);

    bool m_closing = false;
    bool m_isMaxed = false;
    bool m_maxBeforeMinimized = false;
    bool m_pendingRecentre = false;
    QPoint m_cursor;
    QSize m_fullSize;
    QSize m_normalSize;
    bool m_sizesMeasured = false;
    double m_widthRatio = 17.0 / 24.0;
    double m_heightRatio = 0.83984375;
};

}  // namespace HalvoEditor
