/*
 * Copies flatten borders and terrain holes out of the current project's streaming scene objects,
 * either for the GUIDs asked for or as the set of identifiers in use. Each query starts from
 * CurrentProjectMods, which selects scene objects by type name, and a dynamic_cast then picks out
 * the provider class it can read. The two collecting functions add to the caller's map and do not
 * clear it, so entries already there stay unless a provider holds the same GUID.
 */
#include "plugins/editor/comptree/TileProviderRecords.h"

#include <QCoreApplication>

#include <vector>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

const std::wstring kTileProviderType = L"TILE_PROVIDER";
const std::wstring k3DTilesType = L"3D_TILES";

// The current project's scene objects of the types, in type order; empty without the managers or a project.
std::vector<ZKSmartDB::CZKDBMod*> CurrentProjectMods(std::initializer_list<std::wstring> types) {
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = FindProjectModel(CurrentProjectGuid());
    ZKSmartDB::IZKDBProj* project = current ? current->GetProject() : nullptr;
    // Returning the empty list here lets the callers loop over nothing instead of testing for a
    // project themselves.
    if (!FindCompMgr() || !db || !project) return mods;
    for (const std::wstring& type : types) {
        // A fresh vector for each type keeps the result in type order, whatever the query does
        // with earlier contents of its output.
        std::vector<ZKSmartDB::CZKDBMod*> ofType;
        db->GetModAry(project, ofType, type);
        mods.insert(mods.end(), ofType.begin(), ofType.end());
    }
    return mods;
}

}  // namespace

void CollectFlattenBorders(const QStringList& guids, QMap<QString, ZKSmartPyramid::SZKTLBorderInfo>& borders) {
    for (ZKSmartDB::CZKDBMod* mod : CurrentProjectMods({k3DTilesType})) {
        auto* provider = dynamic_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(mod);
        if (!provider) continue;
        for (const auto& entry : provider->GetBorderInfoWrapper()) {
            const QString text = QString::fromStdWString(entry.first.GetText());
            // The comparison is on exact text, so the GUIDs asked for must be spelled as GetText()
            // writes them. Assigning through the map lets a later provider replace an earlier
            // one's border.
            if (guids.contains(text)) borders[text] = entry.second.border;
        }
    }
}

void CollectTerrainHoles(const QStringList& guids, QMap<QString, QORA::UNIGINE::STerrainHoleItem>& holes) {
    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    // Terrain providers come first, so when both kinds hold a hole for one GUID, the 3D Tiles
    // entry replaces the terrain one, wall image included.
    for (ZKSmartDB::CZKDBMod* mod : CurrentProjectMods({kTileProviderType, k3DTilesType})) {
        auto* tiles = dynamic_cast<ZKSmartDB::CZKDBModTileProvider*>(mod);
        auto* tiles3d = dynamic_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(mod);
        for (const QString& text : guids) {
            const ZKSmartFormat::SZKFTGuid id = DbGuid(text);
            // Made anew for each GUID and provider, so values from one look-up cannot carry over
            // to the next.
            QORA::UNIGINE::STerrainHoleItem item;
            if (tiles && tiles->GetHoleInfo(id, item.holeInfo, item.haveWall)) {
                std::wstring wallImage;
                tiles->GetHoleWallImage(id, wallImage);
                // The provider's path is appended as it stands, with no separator put between it
                // and the data directory. The 3D Tiles branch sets no wall image.
                item.wallImage = dataDir + QString::fromStdWString(wallImage);
                holes[text] = item;
            } else if (tiles3d && tiles3d->GetHoleInfo(id, item.holeInfo, item.haveWall)) {
                holes[text] = item;
            }
        }
    }
}

}  // namespace Terrix

namespace Terrix {

// Identifiers held by several providers appear once, as the result is a set.
QSet<QString> FlattenBorderIdsInUse() {
    QSet<QString> ids;
    for (ZKSmartDB::CZKDBMod* mod : CurrentProjectMods({k3DTilesType}))
        if (auto* provider = dynamic_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(mod))
            for (const auto& entry : provider->GetBorderInfoWrapper())
                ids.insert(QString::fromStdWString(entry.first.GetText()));
    return ids;
}

QSet<QString> TerrainHoleIdsInUse() {
    QSet<QString> ids;
    // Holes of 3D Tiles providers are not listed here, although CollectTerrainHoles does find
    // them.
    for (ZKSmartDB::CZKDBMod* mod : CurrentProjectMods({kTileProviderType})) {
        auto* tiles = dynamic_cast<ZKSmartDB::CZKDBModTileProvider*>(mod);
        if (!tiles) continue;
        std::vector<ZKSmartFormat::SZKFTGuid> holes;
        tiles->GetAllHole(holes);
        for (const ZKSmartFormat::SZKFTGuid& hole : holes) ids.insert(QString::fromStdWString(hole.GetText()));
    }
    return ids;
}

}  // namespace Terrix
