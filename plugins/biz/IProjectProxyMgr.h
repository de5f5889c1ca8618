#pragma once

// What the scene, virtual-object and floor parts use of the project proxy
// "PROJECTPROXYMGR".
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "plugins/engine/api/IServerProjectModel.h"

namespace BIZHUB {

class IBimInfoHelper;

// Told of the open projects; empty by default.
class CProjectProxyObserver {
public:
    virtual ~CProjectProxyObserver() = default;
    virtual void OnProjectActivated(const QString& /*guid*/) {}
    virtual void OnProjectDeactivated(const QString& /*guid*/) {}
    virtual void OnModeChanged() {}
    // The project's component information has loaded.
    virtual void OnProjectReady(const QString& /*guid*/) {}
};

class IProjectProxyMgr {
public:
    virtual ~IProjectProxyMgr() = default;
    // The record of the current project; null without one.
    virtual QSharedPointer<QORA::UNIGINE::IServerProjectModel> GetCurProject() = 0;
    virtual bool IsMainProject(const QString& guid) = 0;
    // The BIM projects bound in the project.
    virtual const QStringList& GetBoundProjects(const QString& guid) = 0;
    virtual const QStringList& GetCurBoundProjects() = 0;
    virtual IBimInfoHelper* GetBimInfoHelper() = 0;
    virtual void AddObserver(CProjectProxyObserver* observer, int priority) = 0;
    virtual void RemoveObserver(CProjectProxyObserver* observer) = 0;
};

}  // namespace BIZHUB
