#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/BizPanelSources.h"
#include "plugins/editor/core/CEditFrame.h"

namespace Terrix {

// "EDITORCONTEXT_MGR", the QML context property `editConext`: places the main
// window, builds the edit frame with its QML root and the controllers, opens
// the tab's project through the project proxy and follows the proxy's
// projects; offers QML the editor's state and actions, and filters the
// frame's keys for the shortcuts.
class CEditorContextMgr : public QObject, public QORA::IMgrObject, public BIZHUB::CProjectProxyObserver {
    Q_OBJECT
    Q_PROPERTY(int dialogShownCount READ dialogShownCount WRITE setDialogShownCount NOTIFY dialogShownCountChanged)
    Q_PROPERTY(MouseOperationMode mouseMode READ mouseMode WRITE setMouseMode NOTIFY mouseModeChanged)
    Q_PROPERTY(int selType READ selType NOTIFY selTypeChanged)
    Q_PROPERTY(bool isMainProject READ isMainProject NOTIFY isMainProjectChanged)
    Q_PROPERTY(EProjMode curProjMode READ curProjMode NOTIFY curProjModeChanged)
    Q_PROPERTY(bool isBIMKIT READ isBIMKIT NOTIFY isBIMKITChanged)

public:
    enum class MouseOperationMode : quint8 { RotateMode = 0, MoveMode = 1, SelectMode = 2, ScaleMode = 3 };
    Q_ENUM(MouseOperationMode)
    // SCENEMODE: a city scene ("CIM"); BIMMODE: a single BIM project ("BIM").
    enum class EProjMode : quint8 { SCENEMODE = 0, BIMMODE = 1 };
    Q_ENUM(EProjMode)

    CEditorContextMgr();
    ~CEditorContextMgr() override;

    QString GetName() const override;
    bool PostInit() override;
    bool UnInit() override;

    // The proxy's project became the current one: opened, or uncovered by closing the one above it.
    void OnProjectActivated(const QString& guid) override;
    // The proxy's current project stops being current: closed, cleared or covered by another.
    void OnProjectDeactivated(const QString& guid) override;
    void OnModeChanged() override;
    void OnProjectReady(const QString& guid) override;

    int dialogShownCount() const { return m_dialogShownCount; }
    void setDialogShownCount(int count);
    MouseOperationMode mouseMode() const { return m_mouseMode; }
    void setMouseMode(MouseOperationMode mode);
    int selType() const;
    bool isMainProject() const { return m_isMainProject; }
    EProjMode curProjMode() const { return m_curProjMode; }
    bool isBIMKIT() const { return m_isBIMKIT; }
    CEditFrame* frame() const;
    // Why the editor has no window to work in, for a user; empty once its
    // frame and main QML file stand.
    QString startProblem() const { return m_startProblem; }
    // An object the frame's QML sees under the name; null without the frame or the object.
    QObject* contextObject(const QString& name) const;
    // Sub-projects whose components were deleted; closed for good at the next save.
    void addRemovedSubProject(const QString& guid) { m_removedSubProjects.insert(guid); }
    // The text "SETMANTYPE" takes for a mode.
    static QString ManipulatorType(MouseOperationMode mode);

    Q_INVOKABLE QString getAppDir() const;
    Q_INVOKABLE void importUnigineRes();
    Q_INVOKABLE void importFBX();
    Q_INVOKABLE void flyToComp(const QString& strGuid);
    Q_INVOKABLE void flyToProj(const QString& strGuid);
    Q_INVOKABLE void saveProject();
    Q_INVOKABLE void flushSelectType();
    Q_INVOKABLE void createBimProj();
    Q_INVOKABLE void showTip(const QString& title, const QString& text);
    Q_INVOKABLE void actionUndo();
    Q_INVOKABLE void actionRedo();
    Q_INVOKABLE void actionSelectAll() {}

signals:
    void sigShowTip(QString title, QString text);
    void dialogShownCountChanged();
    void mouseModeChanged();
    void selTypeChanged();
    void curProjModeChanged();
    void isMainProjectChanged();
    void isBIMKITChanged();
    void sigOpenBusyDialog(int dialogType);
    void sigCloseBusyDialog(int dialogType);
    void showMenu();
    void hideMenu();
    void showHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void SetProjMode(EProjMode mode);
    void OpenTabProject();
    // Selection in the engine view, the undo records and the SDK flag, once the project is asked for.
    void StartEditing();
    // Takes the proxy's word whether the project is the tab's main project; true when that changed.
    bool UpdateMainProject(const QString& guid);
    // True when the key press is consumed.
    bool HandleShortcut(int key, Qt::KeyboardModifiers modifiers);
    // The GIS tree's selection in the scene mode on the main project, else the component tree's.
    void DeleteTreeSelections();

    int m_dialogShownCount = 0;
    bool m_consoleEnabled = false;
    MouseOperationMode m_mouseMode = MouseOperationMode::SelectMode;
    EProjMode m_curProjMode = EProjMode::BIMMODE;
    bool m_isMainProject = true;
    std::unique_ptr<QObject> m_physicsTool;
    std::unique_ptr<CBizPanelSources> m_panelSources;
    QSet<QString> m_removedSubProjects;
    // A child of the main window, which may be gone first.
    QPointer<CEditFrame> m_frame;
    bool m_isBIMKIT = false;
    bool m_splashShown = true;
    bool m_observing = false;
    QString m_startProblem;
};

// The registered editor context, or null.
CEditorContextMgr* FindEditorContext();
// Runs the command through the kernel's command manager; its result.
bool ExecCommand(const char* name, const QVariant& param);

}  // namespace Terrix
