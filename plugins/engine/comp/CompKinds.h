#pragma once

#include <QString>

// The type texts that decide a component's kind.
namespace QORA {
namespace UNIGINE {
namespace CompKinds {

// Types the model database gives layer components.
inline const QString kTile = QStringLiteral("Type_Tile");
inline const QString kQxsy = QStringLiteral("Type_Qxsy");
inline const QString kI3s = QStringLiteral("Type_I3s");

// Inner types the component manager's creators set.
inline const QString kFolder = QStringLiteral("Type_Folder");
inline const QString kBimMode = QStringLiteral("Type_BimMode");
inline const QString kSimplifyMode = QStringLiteral("Type_SimplifyMode");
inline const QString kHole = QStringLiteral("Type_HoleComp");
inline const QString kCover = QStringLiteral("Type_CoverComp");
inline const QString kFlatten = QStringLiteral("Type_FlattenComp");
inline const QString kWaterMesh = QStringLiteral("Type_WaterMeshComp");

}  // namespace CompKinds
}  // namespace UNIGINE
}  // namespace QORA
