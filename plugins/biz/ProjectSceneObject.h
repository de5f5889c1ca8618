#pragma once

// Scene objects that the business layer adds to the current project, each
// with a component of its own.
#include <QColor>

#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartDB {
class CZKDBMod;
class IZKDBComp;
class IZKDBProj;
}  // namespace ZKSmartDB

namespace BIZHUB {

// The database project of the proxy's current project; null without one.
ZKSmartDB::IZKDBProj* FindCurrentDbProject();
// The project takes the scene object on a new component; the component, or
// null (the object deleted) without the database's project manager.
ZKSmartDB::IZKDBComp* AddToProject(ZKSmartDB::IZKDBProj* project, ZKSmartDB::CZKDBMod* mod);
// Takes the scene object and its component out of their project.
void RemoveFromProject(ZKSmartDB::CZKDBMod* mod, ZKSmartDB::IZKDBComp* comp);

ZKSmartZkg::SZKLGZkgClr ZkgColor(const QColor& color);

}  // namespace BIZHUB
