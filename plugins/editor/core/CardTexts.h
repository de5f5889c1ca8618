#pragma once

#include <QString>

// The texts and tests the property cards show and share.
namespace Terrix {

// "场景工程", "BIM工程", "子工程", "VXM工程" by the project type; empty for any other type.
QString ProjectTypeText(const QString& type);
// Province, then the city unless the province names a city ("市"), then the
// region, from the JSON of "Pa_BelongsRegion"; empty when it does not parse.
QString RegionText(const QString& belongsRegion);
// A camera station is bound: five parts split at ",", empty ones counted.
bool IsCameraBound(const QString& station);
// "效果", "平衡" or "极速" by the 3D-tile minimum level.
QString ConvertTypeText(int minLevel);
// A degree reduced to two decimals.
double TwoDecimals(double value);
// A coordinate in fixed notation with 12 decimals.
QString GeoText(double value);

// The project parameter and component parameter holding the camera station.
inline const char* const kCameraStationParam = "Pa_CSPosition";

}  // namespace Terrix
