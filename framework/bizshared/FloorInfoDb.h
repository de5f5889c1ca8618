#pragma once

// How the floor information reaches the model database: ids as GUID records
// and back, projects opened through the process director.
#include <QList>
#include <QString>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {
class IZKDBProj;
}

namespace BIZSHARED {
namespace FLOORINFO {

ZKSmartFormat::SZKFTGuid GuidOfText(const QString& id);
QString TextOfGuid(const ZKSmartFormat::SZKFTGuid& guid);
// Null when there is no project manager or the project cannot be opened.
ZKSmartDB::IZKDBProj* OpenProject(const QString& id);
// The attached projects of a "BIM" project that load, in list order; empty otherwise.
QList<ZKSmartDB::IZKDBProj*> CollectVxmProjects(const QString& linkedId);

}  // namespace FLOORINFO
}  // namespace BIZSHARED
