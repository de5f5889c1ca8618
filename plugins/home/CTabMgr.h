#pragma once

// Opens each project in an editor tab: one tab process per project, its
// window embedded in the home window over the page's content area, the tabs
// shown and hidden as the title bar switches between them, kept in step with
// the home window, and the tabs' messages handled.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWindow>

#include <memory>
#include <set>

#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CFrameWindow;
class CIPC;
class CProcessControl;
class CTab;

class CTabMgr : public QObject, public IMgrObj {
    Q_OBJECT
public:
    CTabMgr();
    ~CTabMgr() override;

    // Starts listening for the tabs.
    void Init() override;
    // Tells every tab to quit, waits a while for them to end and stops listening.
    void UnInit() override;
    void RegisterContext(QQmlContext* context) override;
    void OnViewReady() override;

    Q_INVOKABLE void openTab(QString name);
    Q_INVOKABLE void closeTab(QString name);

    QString GetCurrentTab() const;
    void SendInfo(const QString& text, const QString& tabName);
    void SendWarn(const QString& text, const QString& tabName);
    void SendError(const QString& text, const QString& tabName);
    // Follows the home window from now on; null before the window goes.
    void SetView(CFrameWindow* view);
    // The page's content area in screen coordinates.
    QRect GetContentRect() const;
    CTab* GetTab() const { return m_tab.get(); }
    // Whether an editor tab of that name (a project's guid) has been started and not ended.
    bool IsTabOpen(const QString& name) const { return m_tabWindows.contains(name); }

public slots:
    void syncSize();
    void syncPos();
    void syncVisible();
    void syncWindowState(Qt::WindowState state);
    void syncClosing(bool bSaveProj);
    void showMenu();
    void hideMenu();
    void showHelp();

signals:
    void dialogShow(bool isShown);
    void uploadCountChanged(int count);
    void isConvertingChanged(bool converting);
    void sigCreateBimProj();

private slots:
    void onReadyReay(QString socketName, QByteArray data);
    void onSocketDisconnected(QString socketName);
    void onBeforeUpload(QString guid);
    void onAfterUpload(QString guid);
    void onProcessFinished(int exitCode, const QString& name);

private:
    void SwitchTab(const QString& name);
    void CreateTab(const QString& name);
    void ForgetTab(const QString& name);
    QJsonObject StartArgs(const QString& name) const;
    void Send(const QString& name, const QJsonObject& message);
    void SendToAll(const QJsonObject& message);
    bool NamesAnotherTab(const QString& socketName, const QString& key, const QString& named) const;
    void Embed(const QString& name, quint64 id);
    // Shows the current tab's window and hides the others.
    void ShowEmbedded();
    // Gives the tabs' windows back to the screen, so that they outlive the
    // home window's native window while the tabs end.
    void DetachWindows();
    // Where an embedded tab window goes in the home window: below the title bar over the content area.
    QRect EmbeddedGeometry() const;

    std::unique_ptr<CIPC> m_ipc;
    std::unique_ptr<CProcessControl> m_processControl;
    std::unique_ptr<CTab> m_tab;
    QPointer<CFrameWindow> m_view;
    QHash<QString, quint64> m_tabWindows;           // 0 until the tab reports its window
    QHash<QString, QPointer<QWindow>> m_embedded;  // the tabs' windows inside the home window
    int m_windowState = Qt::WindowNoState;
    std::set<QString> m_uploadingProjects;
    bool m_endingAll = false;  // the home page ends every tab: their ends are expected
};

}  // namespace HalvoEditor
