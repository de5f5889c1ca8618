/*
 * Turns GUID text into the database's record form and creates a project under that GUID in the
 * given data root.
 */
#include "conversion/converter/ConverterProjects.h"

#include "core/db/base/IZKDBProjMgr.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace NWConverter {

ZKSmartFormat::SZKFTGuid GuidRecord(const QString& text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.toStdWString());
    return guid;
}

ZKSmartDB::IZKDBProj* CreateConverterProject(ZKSmartDB::IZKDBProjMgr& projMgr, const QString& uid,
                                             const QString& name, const QString& type, const QString& dataRoot) {
    // Each project made here gets this same centre, whatever position the imported file has.
    const ZKIM::GeometryPrimitiveResource::CZKIMPosition centre(121.0, 31.0, 0.0);
    return projMgr.CreateProj(GuidRecord(uid), name.toStdWString(), type.toStdWString(), centre,
                              dataRoot.toStdWString());
}

}  // namespace NWConverter
