/*
 * Declares the project stack entry and the manager that owns the stack. The manager is at once the
 * interface other code calls, an observer of projects, components, selection and events, and a
 * subject with observers of its own. Calls that open or end a project and notices from the engine
 * meet in m_stack, which the lookups read by guid or position. Project models are fetched from the
 * project manager on demand and not kept in the stack.
 */
#pragma once

#include <QList>

#include <set>
#include <string>

#include "framework/kernel/IJobHandler.h"
#include "framework/kernel/IMgrObject.h"
#include "framework/utility/ISubject.h"
#include "plugins/biz/CBimInfoHelper.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace BIZHUB {

// One open project of the stack.
struct SProjStackItem {
    // Part of an entry's identity together with guid: the same project may be on the stack once in
    // each role.
    bool isSubProject = false;
    QString guid;
    // The BIM projects bound to this project.
    QStringList boundProjects;
};

// "PROJECTPROXYMGR": the stack of open projects over the engine scene
// plug-in's project manager, the translucent look of the main project while a
// sub-project is entered, the shadows, Esc on the render widget, and the
// project tree, colours and tiles.
class CProjectProxyMgr : public IProjectProxyMgr,
                         public QORA::UNIGINE::ICompObserver,
                         public QORA::IMgrObject,
                         public ISelectObserver,
                         public QORA::IJobHandler,
                         public QORA::UNIGINE::IProjectObserver,
                         public NWUTILITY::ISubject<CProjectProxyObserver> {
public:
    ~CProjectProxyMgr() override;

    bool LoginByToken(const QString& token, const QString& cookies) override;
    void SetProjMgrSwitch(bool on) override;
    bool DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) override;
    bool OpenProject(const QString& guid, bool asMain) override;
    bool OpenSubProjectByComp(const QString& compGuid) override;
    // Close and Clear both take the project off the stack. Close ends it through the manager's
    // CloseProjects, Clear through its ClearProject.
    bool CloseProject(const QString& guid) override;
    bool CloseSubProjectByComp(const QString& compGuid) override;
    bool ClearProject(const QString& guid) override;
    bool ClearSubProjectByComp(const QString& compGuid) override;
    bool SaveProject(const QString& guid) override;
    ProjectModel GetCurProject() override;
    ProjectModel GetMainProject() override;
    // Guids from the bottom up, so the first is the main item and the last the current one.
    QStringList GetProjectStack() override;
    bool IsMainProject(const QString& guid) override;
    const QStringList& GetBoundProjects(const QString& guid) override;
    const QStringList& GetCurBoundProjects() override;
    // Returns true only if the project is on the stack and its model could be fetched; out is null
    // otherwise.
    bool GetOpenProject(const QString& guid, ProjectModel& out) override;
    void GetClusterInfos(QList<SClusterInfo>& out) override;
    void LoadProjectTree(QStandardItemModel* model, const QString& xmlPath) override;
    void SetItemCheckState(QStandardItemModel* model, const QModelIndex& index, int state,
                           std::list<QStandardItem*>& leaves) override;
    IBimInfoHelper* GetBimInfoHelper() override;
    void RenderProjectImage(const QString& guid, int width, int height) override;
    void SetMode(int mode) override;
    int GetMode() override;
    bool CoverCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) override;
    bool CoverBimCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) override;
    void SetTilesVisible(bool visible) override;
    void SetEscNeedsFocus(bool needsFocus) override;
    // Lets other code arm or disarm the Esc key in the same way as OnSelecting does after
    // isolating a floor.
    void SetFocusActive(bool active) override;
    void AddObserver(CProjectProxyObserver* observer, int priority) override;
    void RemoveObserver(CProjectProxyObserver* observer) override;

    QString GetName() const override;
    bool Init() override;
    bool PostInit() override;
    bool UnInit() override;

    void OnBimProjBound(const QString& projGuid, const QStringList& bimGuids) override;
    void OnBimProjsUnbound(const QString& projGuid, const QStringList& bimGuids) override;
    void OnProjectLoaded(const QString& guid) override;
    void HandleEvent(QObject* watched, QEvent* event) override;
    // The scene selector's request: with mode 0 a single component focuses its floor.
    void OnSelecting(const std::set<std::wstring>& requested) override;

private:
    enum class Ending { Close, Clear };

    // Also serves OpenProject, which uses it to undo a failed load.
    bool EndProject(const QString& guid, Ending ending);
    // The three lookups do not fail: they return a shared empty entry when nothing fits. The
    // reference dies with its entry, so copy it before changing the stack.
    const SProjStackItem& ItemOf(const QString& guid) const;
    const SProjStackItem& CurItem() const;
    const SProjStackItem& MainItem() const;
    ProjectModel ModelOf(const QString& guid, bool open);

    // The look of the main project while a sub-project is entered (CProjectProxyLook.cpp).
    void EnterSubLook(const SProjStackItem& item);
    // Called for the outgoing project, both when another is opened over it and when it ends.
    void LeaveSubLook(const SProjStackItem& item);
    // Called for the project that comes back to the top after an ending, and for the current one
    // on Esc.
    void RestoreLook(const SProjStackItem& item);
    void ResetScene(const QString& guid);
    void ResetBim(const QString& guid);
    // The sub-project's host component and every component the translucent look covers.
    bool SubLookParts(const SProjStackItem& item, QORA::UNIGINE::IComp*& host, QStringList& ghosts,
                      QStringList& bimComps);
    void SetShadows(bool on);

    bool m_subViewActive = false;
    // Owns its entries. The order matters: first is the main item, last the current one.
    QList<SProjStackItem*> m_stack;
    CBimInfoHelper m_bimInfoHelper;
    // Only 0 lets OnSelecting isolate a floor, so with the initial 1 selection has no such effect.
    int m_mode = 1;
    bool m_escNeedsFocus = false;
    // Set when a floor is isolated or through SetFocusActive, and cleared once Esc has restored
    // the look.
    bool m_focusActive = false;
};

}  // namespace BIZHUB
