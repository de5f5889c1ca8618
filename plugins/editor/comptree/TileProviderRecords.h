#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "plugins/engine/api/ICompMgr.h"

// The flatten borders and terrain holes that the current project's streaming providers hold for components.
namespace Terrix {

// Border of each asked-for GUID that a 3D Tiles provider holds; a later provider's wins.
void CollectFlattenBorders(const QStringList& guids, QMap<QString, ZKSmartPyramid::SZKTLBorderInfo>& borders);
// Hole of each asked-for GUID that a terrain or 3D Tiles provider holds; a later provider's wins.
void CollectTerrainHoles(const QStringList& guids, QMap<QString, QORA::UNIGINE::STerrainHoleItem>& holes);

}  // namespace Terrix

namespace Terrix {

// The identifiers of the border records that the current project's 3D Tiles providers hold.
QSet<QString> FlattenBorderIdsInUse();
// The identifiers of the hole records that the current project's terrain tile providers hold.
QSet<QString> TerrainHoleIdsInUse();

}  // namespace Terrix
