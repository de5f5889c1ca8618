#pragma once

#include <QString>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace NWConverter {

// A 36-character GUID text fills the GUID fields; any other text stays the
// record's name.
ZKSmartFormat::SZKFTGuid GuidRecord(const QString& text);

// A new project of the converter's store, placed at (121.0, 31.0, 0.0).
ZKSmartDB::IZKDBProj* CreateConverterProject(ZKSmartDB::IZKDBProjMgr& projMgr, const QString& uid,
                                             const QString& name, const QString& type, const QString& dataRoot);

}  // namespace NWConverter
