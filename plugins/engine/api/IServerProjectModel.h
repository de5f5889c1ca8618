#pragma once

#include <QList>
#include <QString>

#include "core/db/base/IZKDBProj.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace QORA {
namespace UNIGINE {

class INWPropertyInfo;

// One opened project of the model database as the plug-ins see it.
class IServerProjectModel {
public:
    // Null before the project is opened.
    virtual ZKSmartDB::IZKDBProj* GetProject() = 0;
    // Appends the attached BIM projects that the model database could open.
    virtual void GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) = 0;
    // Extends box by the resource boxes of the attached BIM projects.
    virtual void GetBimBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) = 0;
    virtual QString GetGuid() = 0;
    virtual QString GetType() = 0;
    virtual QString GetName() = 0;
    virtual INWPropertyInfo* GetPropertyInfo() = 0;
    virtual ~IServerProjectModel() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
