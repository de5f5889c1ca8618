#pragma once

#include <QList>
#include <QString>

#include <string>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace QORA {
namespace UNIGINE {

class ICompVisibleMgr;
class INWPropertyInfo;

// One opened project of the model database as the plug-ins see it: its
// components load in the background, and it answers for its attached BIM
// projects and its provider components. Without a project every operation
// gives false, "", null or does nothing. UI thread, except where the
// background load says otherwise.
class IServerProjectModel {
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    // Opens the project of the GUID in the model database; false when a
    // project is held already or the database cannot open it.
    virtual bool Init(const QString& guid) = 0;
    // Shows the project and loads its components on a thread of their own;
    // nothing while a load runs. The project manager's observers hear
    // OnProjectLoaded when it ends.
    virtual void AsyncInitComponentInformation() = 0;
    // Stops a running load (at its next attached project) and unloads the
    // components of the project and of the BIM projects bound to it.
    virtual void Unload() = 0;
    virtual void NotifyLoaded() = 0;
    virtual bool IsLoading() = 0;
    // Null before the project is opened.
    virtual ZKSmartDB::IZKDBProj* GetProject() = 0;
    // Appends the attached BIM projects that the model database could open.
    virtual void GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) = 0;
    // Extends box by the resource boxes of the attached BIM projects.
    virtual void GetBimBox(CZKIMBoundingBox& box) = 0;
    virtual ZKSmartDB::IZKDBProj* LoadBimProject(const QString& guid) = 0;
    // The project's BIM manager when the GUID is one of its attached projects.
    virtual ZKSmartDB::IZKDBBimMgr* GetBimMgrFor(const QString& guid) = 0;
    // Appends the GUID texts of the attached BIM projects.
    virtual void GetBimProjectGuids(std::vector<std::wstring>& out) = 0;
    virtual QString GetGuid() = 0;
    virtual QString GetType() = 0;
    virtual QString GetName() = 0;
    // Queues the project's assemblies for the engine scene, or takes them out.
    virtual void ShowInScene() = 0;
    virtual void HideInScene() = 0;
    // Writes the changes of every open project.
    virtual bool SaveChange() = 0;
    // The centre of a provider component's layer: its map point, at the
    // middle height of its border. False, out untouched, for another component.
    virtual bool GetTileCenter(const QString& compGuid, CZKIMPosition& out) = 0;
    virtual bool Get3DTilesCenter(const QString& compGuid, CZKIMPosition& out) = 0;
    virtual bool GetI3sCenter(const QString& compGuid, CZKIMPosition& out) = 0;
    // Moves the project's map centre to the provider's; false for another component.
    virtual bool CenterTileProvider(const QString& compGuid) = 0;
    virtual bool Center3DTilesProvider(const QString& compGuid) = 0;
    virtual bool CenterI3sProvider(const QString& compGuid) = 0;
    virtual INWPropertyInfo* GetPropertyInfo() = 0;
    virtual ICompVisibleMgr* GetCompVisibleMgr() = 0;
    virtual void SetValue(const std::wstring& key, const QString& value) = 0;
    // Empty for an unknown key.
    virtual QString GetValue(const std::wstring& key) = 0;
    // Reloads the component rows of the project and its BIM projects, then the components.
    virtual void ReloadComponents() = 0;
    virtual ~IServerProjectModel() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
