#pragma once

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <list>

#include "plugins/engine/api/IServerProjectModel.h"

class QStandardItem;
class QStandardItemModel;

namespace BIZHUB {

class IBimInfoHelper;

using ProjectModel = QSharedPointer<QORA::UNIGINE::IServerProjectModel>;

// Registry name of the project proxy.
inline const char* const kProjectProxyMgrName = "PROJECTPROXYMGR";

// Project types.
inline const char* const kMainProjectType = "CIM";
inline const char* const kSubProjectType = "SUBCIM";

// What the project proxy tells; empty by default.
class CProjectProxyObserver {
public:
    virtual ~CProjectProxyObserver() = default;
    // The project became the current one.
    virtual void OnProjectActivated(const QString& /*guid*/) {}
    // The project stops being the current one.
    virtual void OnProjectDeactivated(const QString& /*guid*/) {}
    virtual void OnModeChanged() {}
    // The project's components are loaded, or it became current again after a close or clear.
    virtual void OnProjectReady(const QString& /*guid*/) {}
};

// One cluster model of the current project.
struct SClusterInfo {
    QString id;
    QString name;
    // Absolute path of the local preview image.
    QString image;
};

// The open projects of an editor tab: the main project at the bottom of a
// stack, sub-projects opened through its components above it, the current
// project on top. Models are the project manager's records, null when it has
// none. UI thread.
class IProjectProxyMgr {
public:
    virtual ~IProjectProxyMgr() = default;
    virtual bool LoginByToken(const QString& token, const QString& cookies) = 0;
    virtual void SetProjMgrSwitch(bool on) = 0;
    virtual bool DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) = 0;
    virtual bool OpenProject(const QString& guid, bool asMain) = 0;
    virtual bool OpenSubProjectByComp(const QString& compGuid) = 0;
    virtual bool CloseProject(const QString& guid) = 0;
    virtual bool CloseSubProjectByComp(const QString& compGuid) = 0;
    virtual bool ClearProject(const QString& guid) = 0;
    virtual bool ClearSubProjectByComp(const QString& compGuid) = 0;
    virtual bool SaveProject(const QString& guid) = 0;
    virtual ProjectModel GetCurProject() = 0;
    virtual ProjectModel GetMainProject() = 0;
    // Bottom first.
    virtual QStringList GetProjectStack() = 0;
    virtual bool IsMainProject(const QString& guid) = 0;
    virtual const QStringList& GetBoundProjects(const QString& guid) = 0;
    virtual const QStringList& GetCurBoundProjects() = 0;
    virtual bool GetOpenProject(const QString& guid, ProjectModel& out) = 0;
    // Appends one record per cluster model of the current project.
    virtual void GetClusterInfos(QList<SClusterInfo>& out) = 0;
    // Appends the tree of the XML file under the model's invisible root.
    virtual void LoadProjectTree(QStandardItemModel* model, const QString& xmlPath) = 0;
    // Sets the check state on the index and below, collects the leaves below it, updates its ancestors.
    virtual void SetItemCheckState(QStandardItemModel* model, const QModelIndex& index, int state,
                                   std::list<QStandardItem*>& leaves) = 0;
    virtual IBimInfoHelper* GetBimInfoHelper() = 0;
    // Makes the current view, at width x height pixels, the project's preview image.
    virtual void RenderProjectImage(const QString& guid, int width, int height) = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetMode() = 0;
    // Colours the listed components among all of the project's; an invalid colour clears.
    virtual bool CoverCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) = 0;
    // The same among the project's direct children.
    virtual bool CoverBimCompColor(const QString& projGuid, const QColor& color, const QStringList& guids) = 0;
    virtual void SetTilesVisible(bool visible) = 0;
    virtual void SetEscNeedsFocus(bool needsFocus) = 0;
    virtual void SetFocusActive(bool active) = 0;
    virtual void AddObserver(CProjectProxyObserver* observer, int priority) = 0;
    virtual void RemoveObserver(CProjectProxyObserver* observer) = 0;
};

}  // namespace BIZHUB
