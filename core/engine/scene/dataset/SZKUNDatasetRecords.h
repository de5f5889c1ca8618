#pragma once

// Features of a vector dataset as the import reads them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

// One attribute value; kind says which fields hold it.
struct SZKUNDatasetValue {
    enum EKind : std::int32_t { KindNumber = 0, KindText = 1, KindVector = 2, KindVector4 = 3, KindTransform = 4 };

    std::int32_t kind = KindNumber;
    double number = 0.0;
    std::wstring text;
    ZKIM::GeometryPrimitiveResource::CZKIMVector vector;  // kinds 2 and 3 (x, y, z)
    double w = 0.0;                                        // kind 3
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transform;
};

struct SZKUNDatasetFeature {
    std::wstring layerName;
    std::map<std::wstring, SZKUNDatasetValue> fields;
    // One point list per geometry part.
    std::vector<std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>> geometries;
};

}  // namespace ZKSmartUnigine
